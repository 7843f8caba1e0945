// libsodium, which hashes and checks the login's password, loaded when the password is first
// hashed or checked rather than before the login window (core/LateLibraries.h).

#include "core/LateLibraries.h"

#include <sodium.h>

// One definition per function: the same name and declaration as the library's header.
#define LATE_SODIUM(name, ...) LATE_CALL("libsodium.so.23", name, __VA_ARGS__)

extern "C" {

int sodium_init()
{
    LATE_SODIUM(sodium_init);
}

int sodium_memcmp(const void *const b1_, const void *const b2_, size_t len)
{
    LATE_SODIUM(sodium_memcmp, b1_, b2_, len);
}

int crypto_generichash(unsigned char *out, size_t outlen, const unsigned char *in,
                       unsigned long long inlen, const unsigned char *key, size_t keylen)
{
    LATE_SODIUM(crypto_generichash, out, outlen, in, inlen, key, keylen);
}

int crypto_pwhash_str(char out[crypto_pwhash_STRBYTES], const char *const passwd,
                      unsigned long long passwdlen, unsigned long long opslimit, size_t memlimit)
{
    LATE_SODIUM(crypto_pwhash_str, out, passwd, passwdlen, opslimit, memlimit);
}

int crypto_pwhash_str_verify(const char str[crypto_pwhash_STRBYTES], const char *const passwd,
                             unsigned long long passwdlen)
{
    LATE_SODIUM(crypto_pwhash_str_verify, str, passwd, passwdlen);
}

} // extern "C"
