// The floor under a folder send: per file one connection and the same exchanges as the transfer
// protocol (request and one-byte answer, name, size and data, one-byte confirmation), the file
// created, synced, renamed and its folder synced before the confirmation, with blocking sockets
// and nothing else. See bench/protocol_floor.sh.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
// Loops because a stream socket may hand over fewer bytes than asked for, and returns once exactly
// n have arrived. A return of 0, the peer having closed early, ends the process just as an error
// does.
static void readn(int fd, char *b, size_t n)
{
    while (n) {
        ssize_t r = read(fd, b, n);
        if (r <= 0) {
            perror("read");
            exit(1);
        }
        b += r;
        n -= r;
    }
}
// Read from the monotonic clock, so setting the system time during a run does not distort a
// difference. A single value means nothing alone.
static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}
int main(int argc, char **argv)
{
    int n = atoi(argv[2]);
    int port = 18990;
    if (!strcmp(argv[1], "recv")) {
        const char *dir = argv[3];
        int s = socket(AF_INET, SOCK_STREAM, 0), one = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        struct sockaddr_in a = {.sin_family = AF_INET,
                                .sin_port = htons(port),
                                .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
        if (bind(s, (void *)&a, sizeof a) || listen(s, 64)) {
            perror("bind");
            return 1;
        }
        // Printed after listen() has succeeded, so a sender started on seeing it can connect.
        // Without the flush the line could sit in the buffer of a piped stdout while accept()
        // blocks.
        printf("ready\n");
        fflush(stdout);
        char buf[8192], path[512], part[512];
        for (int i = 0; i < n; ++i) {
            int c = accept(s, 0, 0);
            // Keeps the one-byte answers from being held back to be joined with later data.
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            readn(c, buf, 47);
            write(c, "\1", 1);
            // 24 bytes of header, then the content, which therefore starts at buf + 24.
            readn(c, buf, 24 + 4096);
            snprintf(part, sizeof part, "%s/.f%d.part", dir, i);
            snprintf(path, sizeof path, "%s/f%d", dir, i);
            int f = open(part, O_WRONLY | O_CREAT | O_EXCL, 0644);
            write(f, buf + 24, 4096);
            // Synced before the rename, so the final name does not appear for content still
            // unwritten; the folder's sync then makes the rename itself last.
            fsync(f);
            close(f);
            rename(part, path);
            int d = open(dir, O_RDONLY);
            fsync(d);
            close(d);
            write(c, "\1", 1);
            close(c);
        }
        return 0;
    }
    const char *src = argv[3];
    char buf[8192], path[512];
    double t0 = now();
    for (int i = 0; i < n; ++i) {
        int c = socket(AF_INET, SOCK_STREAM, 0), one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        struct sockaddr_in a = {.sin_family = AF_INET,
                                .sin_port = htons(port),
                                .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
        if (connect(c, (void *)&a, sizeof a)) {
            perror("connect");
            return 1;
        }
        memset(buf, 'h', 47);
        write(c, buf, 47);
        readn(c, buf, 1);
        // File 1234 is read from d12/f34 and file 205 from d2/f05.
        snprintf(path, sizeof path, "%s/d%d/f%02d", src, i / 100, i % 100);
        int f = open(path, O_RDONLY);
        read(f, buf + 24, 4096);
        close(f);
        write(c, buf, 24 + 4096);
        // The next connection waits for this confirmation, so the measured time includes the
        // receiver's syncing.
        readn(c, buf, 1);
        close(c);
    }
    printf("protocol alone: %d files in %.2f s\n", n, now() - t0);
    return 0;
}
