/* Stand-in for failing hardware, for the installer's copy tests: a Linux
 * library loaded with LD_PRELOAD into the Wine processes of one test run.
 * Wine carries out ReadFile and WriteFile through the C library's read and
 * write calls, so failing those calls here is what the program sees from a
 * scratched disc or a full disk.
 *
 * At its start a process reads the control file named by TARNI_FAULTS, if
 * it exists (a test writes it before it starts the program under test and
 * removes it afterwards), one fault a line, a Unix path to the line's end:
 *
 *   read <N> <file>    a read of that file that reaches byte N fails with
 *                      EIO (the bytes before N read normally: a bad sector
 *                      in the middle of the file);
 *   write <N> <folder> a write to a file directly in that folder that would
 *                      reach byte N fails with ENOSPC (earlier writes
 *                      succeed: the disk fills up partway).
 *
 * Without a control file every call goes straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static char read_file[PATH_MAX], write_dir[PATH_MAX];
static long long read_at = -1, write_at = -1;

__attribute__((constructor)) static void configure(void) {
  const char *control = getenv("TARNI_FAULTS");
  FILE *file = control ? fopen(control, "r") : NULL;
  if (!file) return;
  char line[PATH_MAX + 64], kind[16];
  long long at;
  int used;
  while (fgets(line, sizeof line, file)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (sscanf(line, "%15s %lld %n", kind, &at, &used) != 2) continue;
    /* Named as the kernel names open files: links resolved. */
    if (strcmp(kind, "read") == 0 && realpath(line + used, read_file)) read_at = at;
    if (strcmp(kind, "write") == 0 && realpath(line + used, write_dir)) write_at = at;
  }
  fclose(file);
}

/* The file an open descriptor stands for; empty when it cannot be named. */
static void fd_path(int fd, char *path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, size - 1);
  path[n > 0 ? n : 0] = '\0';
}

static int is_faulty_read(int fd, long long from, size_t count) {
  if (read_at < 0 || count == 0) return 0;
  char path[PATH_MAX];
  fd_path(fd, path, sizeof path);
  if (strcmp(path, read_file) != 0) return 0;
  if (from < 0) from = lseek(fd, 0, SEEK_CUR);
  return from + (long long)count > read_at;
}

static int is_faulty_write(int fd, long long from, size_t count) {
  if (write_at < 0 || count == 0) return 0;
  char path[PATH_MAX];
  fd_path(fd, path, sizeof path);
  const size_t n = strlen(write_dir);
  if (strncmp(path, write_dir, n) != 0 || path[n] != '/' || strchr(path + n + 1, '/')) return 0;
  if (from < 0) from = lseek(fd, 0, SEEK_CUR);
  return from + (long long)count > write_at;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t read(int fd, void *buffer, size_t count) {
  if (is_faulty_read(fd, -1, count)) { errno = EIO; return -1; }
  return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset) {
  if (is_faulty_read(fd, offset, count)) { errno = EIO; return -1; }
  return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void *buffer, size_t count, off64_t offset) {
  if (is_faulty_read(fd, offset, count)) { errno = EIO; return -1; }
  return NEXT(pread64)(fd, buffer, count, offset);
}

ssize_t write(int fd, const void *buffer, size_t count) {
  if (is_faulty_write(fd, -1, count)) { errno = ENOSPC; return -1; }
  return NEXT(write)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset) {
  if (is_faulty_write(fd, offset, count)) { errno = ENOSPC; return -1; }
  return NEXT(pwrite)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t count, off64_t offset) {
  if (is_faulty_write(fd, offset, count)) { errno = ENOSPC; return -1; }
  return NEXT(pwrite64)(fd, buffer, count, offset);
}
