/*
 * Runs the login application QVOAppCgiLogin through the shared CGI entry point.
 */
#include "qvo/QVOAppCgiLogin.h"
#include "qvoappcgi/QVOCgiMain.h"

int main(int argc, char** argv) { return QVORunCgiMain<QVOAppCgiLogin>(argc, argv); }
