/*
 * Runs the custom database CGI application through the shared CGI main template.
 */
#include "mainqvocdb/QVOAppCgiCdb.h"
#include "qvoappcgi/QVOCgiMain.h"

int main(int argc, char** argv) { return QVORunCgiMain<QVOAppCgiCdb>(argc, argv); }
