// The feed client's libcurl is built against OpenSSL, yet its LDAP and RTMP
// libraries bring in GnuTLS, which initialises itself from a library
// constructor at start-up: about 1 MiB of memory and work in a process that
// never uses it. GnuTLS skips that when the program defines this function
// (the hook its header offers as GNUTLS_SKIP_GLOBAL_INIT). Whatever does use
// GnuTLS here initialises it first: LDAP, RTMP and GIO's TLS module all call
// gnutls_global_init themselves.
//
// Compiled into each executable and exported from it (see CMakeLists.txt), so
// the loader binds GnuTLS's call to this definition.

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is GnuTLS's.
extern "C" __attribute__((visibility("default"), used)) int _gnutls_global_init_skip() { return 1; }
