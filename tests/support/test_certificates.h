#pragma once

#include <QString>

// The folder with the throwaway CA and server certificates (made by make_test_certs.sh on first
// use, once per test process).
QString testCertificateDir();
