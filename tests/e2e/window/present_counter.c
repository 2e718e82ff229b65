/* Preloaded into the program to count the frames its window sends, whichever way it sends
 * them: every SDL_UpdateWindowSurface (SDL's window surface) and every XRenderComposite (the
 * image the X server enlarges) appends a line to the file named by GUDGEON_TEST_FRAMES,
 * then does what it always does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef int (*update_function)(SDL_Window*);
typedef struct _XDisplay Display;
typedef void (*composite_function)(Display*, int, unsigned long, unsigned long, unsigned long,
                                   int, int, int, int, int, int, unsigned, unsigned);

/* Both libraries are dependencies of the window module, loaded without joining the global
 * scope. */
static void* real_function(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  void* function = handle != NULL ? dlsym(handle, name) : NULL;
  if (function == NULL)
    abort();
  return function;
}

static void count_frame(void) {
  const char* log = getenv("GUDGEON_TEST_FRAMES");
  if (log != NULL) {
    int fd = open(log, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) {
      if (write(fd, "frame\n", 6) != 6)
        abort();
      close(fd);
    }
  }
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static update_function real;
  if (real == NULL)
    real = (update_function)real_function("libSDL2-2.0.so.0", "SDL_UpdateWindowSurface");
  count_frame();
  return real(window);
}

void XRenderComposite(Display* display, int op, unsigned long source, unsigned long mask,
                      unsigned long target, int source_x, int source_y, int mask_x, int mask_y,
                      int target_x, int target_y, unsigned width, unsigned height) {
  static composite_function real;
  if (real == NULL)
    real = (composite_function)real_function("libXrender.so.1", "XRenderComposite");
  count_frame();
  real(display, op, source, mask, target, source_x, source_y, mask_x, mask_y, target_x, target_y,
       width, height);
}
