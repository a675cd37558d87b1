/* Loaded with LD_PRELOAD into the host program: counts the C allocator's calls (malloc, calloc,
 * realloc and the aligned forms) in every thread from the start of main, and makes the one
 * numbered by TALVIX_FAIL_ALLOC (1 for the first) answer null, once, as when memory runs out.
 * Everything above the C allocator (operator new, new (std::nothrow), zlib, libpng, OpenEXR, the
 * host allocator) sees that shortage as it would see a real one.
 *
 *   TALVIX_FAIL_ALLOC=N          the call to fail; 0 or unset fails none
 *   TALVIX_ALLOC_COUNT=FILE      at exit, the number of calls counted is written to FILE
 *
 * The calls are passed to the C library's own allocator (__libc_malloc and its siblings), so the
 * counting itself needs no allocation. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static long g_Counted;        /* calls counted since main started */
static int g_Counting;        /* set when main starts */
static long g_FailAt;         /* the call that fails; 0: none */
static char g_CountFile[4096];

/* True for the call that is to fail. */
static int Fails(void) {
  if (!__atomic_load_n(&g_Counting, __ATOMIC_RELAXED)) return 0;
  const long n = __atomic_add_fetch(&g_Counted, 1, __ATOMIC_RELAXED);
  if (n != g_FailAt) return 0;
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) { return Fails() ? NULL : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return Fails() ? NULL : __libc_calloc(count, size); }
void* realloc(void* old, size_t size) { return Fails() ? NULL : __libc_realloc(old, size); }
void* memalign(size_t alignment, size_t size) { return Fails() ? NULL : __libc_memalign(alignment, size); }
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
void* valloc(size_t size) { return memalign((size_t)sysconf(_SC_PAGESIZE), size); }
void* pvalloc(size_t size) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return memalign(page, (size + page - 1) / page * page);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

/* Written without stdio, which would allocate. */
static void WriteCount(void) {
  if (!g_CountFile[0]) return;
  char text[32];
  int length = 0;
  long n = __atomic_load_n(&g_Counted, __ATOMIC_RELAXED);
  char digits[24];
  int d = 0;
  do digits[d++] = (char)('0' + n % 10), n /= 10; while (n > 0);
  while (d > 0) text[length++] = digits[--d];
  text[length++] = '\n';
  const int fd = open(g_CountFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (write(fd, text, (size_t)length) != length) { /* nothing more to do */ }
  close(fd);
}

typedef int (*MainFunction)(int, char**, char**);
static MainFunction g_Main;

static int CountedMain(int argc, char** argv, char** envp) {
  const char* failAt = getenv("TALVIX_FAIL_ALLOC");
  g_FailAt = failAt ? strtol(failAt, NULL, 10) : 0;
  const char* countFile = getenv("TALVIX_ALLOC_COUNT");
  if (countFile && strlen(countFile) < sizeof g_CountFile) strcpy(g_CountFile, countFile);
  /* Registered before main, so it runs after every handler that main registers. */
  atexit(WriteCount);
  __atomic_store_n(&g_Counting, 1, __ATOMIC_RELAXED);
  return g_Main(argc, argv, envp);
}

typedef int (*StartFunction)(MainFunction, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);

/* The C library starts main through this: taken here to start counting with main. */
int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtldFini)(void), void* stackEnd) {
  const StartFunction start = (StartFunction)dlsym(RTLD_NEXT, "__libc_start_main");
  g_Main = main;
  return start(CountedMain, argc, argv, init, fini, rtldFini, stackEnd);
}
