// SPDX-License-Identifier: MIT
// The benchmark's floor: copies IN to OUT by reading 128 KiB at a time into
// one page-aligned buffer and writing each read out whole. It does no more
// than any program that sees every byte must do, and less than dd, which
// also sets up its locale, options and signals.
//
//     floor IN OUT

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { buffer_size = 128 * 1024 };

static int fail(const char *what, const char *name) {
    fprintf(stderr, "floor: %s %s\n", what, name);
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fputs("usage: floor IN OUT\n", stderr);
        return 2;
    }
    long page = sysconf(_SC_PAGESIZE);
    char *buffer = aligned_alloc(page > 0 ? (size_t)page : 4096, buffer_size);
    int in = open(argv[1], O_RDONLY);
    if (in < 0) return fail("cannot open", argv[1]);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return fail("cannot create", argv[2]);
    if (buffer == NULL) return fail("no memory for", "the buffer");
    for (;;) {
        ssize_t got = read(in, buffer, buffer_size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail("cannot read", argv[1]);
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(out, buffer + done, (size_t)(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return fail("cannot write", argv[2]);
            done += put;
        }
    }
    if (close(out) != 0) return fail("cannot write", argv[2]);
    return 0;
}
