/* Stand-in for a share that stops answering, for the viewer's tests: a Linux
 * library loaded with LD_PRELOAD into the Wine processes of one test run.
 * Wine reads a file's data through the C library's read and pread calls in
 * the thread that asked, so holding those calls here holds that thread as a
 * read from a server that never answers does.
 *
 * At its start a process reads the control file named by TARNI_STALL, if it
 * exists (a test writes it before it starts the program under test and
 * removes it afterwards): one Unix path to the line's end. Every read of that
 * file then waits for ever. Without a control file every call goes straight
 * through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static char stalled_file[PATH_MAX];

__attribute__((constructor)) static void configure(void) {
  const char *control = getenv("TARNI_STALL");
  FILE *file = control ? fopen(control, "r") : NULL;
  if (!file) return;
  char line[PATH_MAX + 2];
  /* Named as the kernel names open files: links resolved. */
  if (fgets(line, sizeof line, file)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (!realpath(line, stalled_file)) stalled_file[0] = '\0';
  }
  fclose(file);
}

static void stall_if_stalled(int fd) {
  if (!stalled_file[0]) return;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  if (strcmp(path, stalled_file) != 0) return;
  for (;;) sleep(60);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t read(int fd, void *buffer, size_t count) {
  stall_if_stalled(fd);
  return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset) {
  stall_if_stalled(fd);
  return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void *buffer, size_t count, off64_t offset) {
  stall_if_stalled(fd);
  return NEXT(pread64)(fd, buffer, count, offset);
}
