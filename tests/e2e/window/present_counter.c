/* Preloaded into the program to count the frames its window sends: every
 * SDL_UpdateWindowSurface appends a line to the file named by GUDGEON_TEST_FRAMES, then
 * does what it always does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef int (*update_function)(SDL_Window*);

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static update_function real;
  if (real == NULL) {
    /* SDL is a dependency of the window module, loaded without joining the global scope. */
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl != NULL)
      real = (update_function)dlsym(sdl, "SDL_UpdateWindowSurface");
    if (real == NULL)
      abort();
  }
  const char* log = getenv("GUDGEON_TEST_FRAMES");
  if (log != NULL) {
    int fd = open(log, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) {
      if (write(fd, "frame\n", 6) != 6)
        abort();
      close(fd);
    }
  }
  return real(window);
}
