/*
 * Runs QVOAppCgiRefer through the common CGI entry with its arguments.
 */
#include "qvoappcgi/QVOCgiMain.h"
#include "qvorefer/QVOAppCgiRefer.h"

int main(int argc, char** argv) { return QVORunCgiMain<QVOAppCgiRefer>(argc, argv); }
