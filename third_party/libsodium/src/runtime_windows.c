/*
 * The two run-time pieces the signature check's files call, in place of libsodium's core.c and
 * randombytes.c, which bring its whole run-time (CPU feature detection, locks, the pluggable
 * random source) that a verify-only build never uses. Not part of the libsodium release.
 */
#include <stdlib.h>

#include <windows.h>
#include <bcrypt.h>

#include "core.h"
#include "randombytes.h"

/* The files here are the portable reference code: there is no faster implementation to pick at
 * run time, so there is nothing to initialise. */
int
sodium_init(void)
{
    return 0;
}

/* libsodium's answer to a caller's misuse (an impossible length): stop at once. */
void
sodium_misuse(void)
{
    abort();
}

/* Only utils.c's guarded allocations draw random canaries; the system's generator serves them.
 * A generator that fails leaves no safe value to hand back. */
void
randombytes_buf(void * const buf, const size_t size)
{
    unsigned char *out = (unsigned char *) buf;
    size_t         left = size;

    while (left > 0) {
        const ULONG chunk = left > 0x10000000UL ? 0x10000000UL : (ULONG) left;

        if (!BCRYPT_SUCCESS(BCryptGenRandom(NULL, out, chunk,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            abort();
        }
        out += chunk;
        left -= chunk;
    }
}
