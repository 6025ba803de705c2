// Vertical sync, the window thread's wait and direct drawing, on Xlib and GLX.
#include "window_x11.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "x_watch.hpp"

namespace desktop {

namespace {

// Matches `name` only as a whole space-separated word: with "GLX_EXT_swap_control_tear" in the
// list, the match inside it is skipped because '_' follows it, and the search goes on past it. A
// null list gives false.
bool has_extension(const char* list, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length) {
    bool starts = at == list || at[-1] == ' ';
    bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// Direct drawing: the window's picture at the window's size, its image and GC, and the
// server-side copy that the picture goes to first, so the window changes in one step.
struct direct_target {
  XImage* image = nullptr;
  GC gc = nullptr;
  Pixmap staging = 0;
  // The image's data points into this vector. Before XDestroyImage the pointer is cleared so that
  // Xlib does not free memory the vector owns.
  std::vector<std::uint32_t> pixels;
  std::vector<int> column_source;  // the picture's column under each window column
  int columns_for = 0;               // the picture width that table is for
} direct;

// Looks a GLX entry point up by name and casts it to the given pointer type. It is null where the
// library has none.
template <typename function>
function entry(const char* name) {
  return reinterpret_cast<function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

// Tries EXT, then MESA, then SGI, and stops at the first whose extension is listed and whose entry
// point resolves. Interval 1 means one swap per refresh. EXT names the drawable; the other two act
// on the current context.
void request_vsync() {
  Display* display = glXGetCurrentDisplay();
  GLXDrawable window = glXGetCurrentDrawable();
  if (!display || !window) return;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  using ext_interval = void (*)(Display*, GLXDrawable, int);
  using mesa_interval = int (*)(unsigned);
  using sgi_interval = int (*)(int);
  if (has_extension(extensions, "GLX_EXT_swap_control")) {
    if (auto set = entry<ext_interval>("glXSwapIntervalEXT")) {
      set(display, window, 1);
      return;
    }
  }
  if (has_extension(extensions, "GLX_MESA_swap_control")) {
    if (auto set = entry<mesa_interval>("glXSwapIntervalMESA")) {
      set(1);
      return;
    }
  }
  if (has_extension(extensions, "GLX_SGI_swap_control")) {
    if (auto set = entry<sgi_interval>("glXSwapIntervalSGI")) set(1);
  }
}

void wait_for_window(int wake_fd, int timeout_ms) {
  Display* display = glXGetCurrentDisplay();
  // Events Xlib has already read would not wake poll; XPending also sends what is queued.
  if (display && XPending(display) > 0) return;
  pollfd waits[3];
  nfds_t count = 0;
  // The wake descriptor is always watched, so poll gets between one and three descriptors. Its
  // result is ignored: the caller checks again for what there is to do.
  waits[count++] = {wake_fd, POLLIN, 0};
  if (display) waits[count++] = {ConnectionNumber(display), POLLIN, 0};
  if (int watch = x_watch_fd(); watch >= 0) waits[count++] = {watch, POLLIN, 0};
  poll(waits, count, timeout_ms);
}

bool direct_drawing_fits() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  // Software rendering is judged from substrings of the renderer's name. Any other renderer keeps
  // drawing through OpenGL.
  bool software = std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                  std::strstr(renderer, "Software Rasterizer");
  Display* display = glXGetCurrentDisplay();
  GLXDrawable window = glXGetCurrentDrawable();
  if (!software || !display || !window) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  const Visual* visual = attributes.visual;
  // These masks match the 0xAARRGGBB words, so pixels go to the server without any conversion.
  return attributes.depth == 24 && visual && visual->c_class == TrueColor &&
         visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

bool direct_draw(const std::uint32_t* pixels, int width, int height, int window_width,
                 int window_height) {
  Display* display = glXGetCurrentDisplay();
  GLXDrawable window = glXGetCurrentDrawable();
  if (!display || !window || window_width <= 0 || window_height <= 0) return true;
  // Rebuilt on the first call and whenever the window's size changes. The picture buffer, image
  // and staging pixmap always share one size.
  if (!direct.image || direct.image->width != window_width || direct.image->height != window_height) {
    if (direct.image) {
      direct.image->data = nullptr;  // the pixels are ours
      XDestroyImage(direct.image);
      XFreePixmap(display, direct.staging);
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    // Cleared before anything can fail, so a failed rebuild leaves no image. The next call then
    // tries the rebuild again.
    direct.image = nullptr;
    try {
      direct.pixels.assign(static_cast<std::size_t>(window_width) * static_cast<std::size_t>(window_height), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    direct.image = XCreateImage(display, attributes.visual, 24, ZPixmap, 0,
                                reinterpret_cast<char*>(direct.pixels.data()),
                                static_cast<unsigned>(window_width), static_cast<unsigned>(window_height),
                                32, window_width * 4);
    if (!direct.image) return false;
    // The bytes lie in host order, least significant first on the usual little-endian desktop.
    // This tells the server how to read each 32-bit word.
    direct.image->byte_order = LSBFirst;  // as the pixels lie in memory here
    direct.staging = XCreatePixmap(display, window, static_cast<unsigned>(window_width),
                                   static_cast<unsigned>(window_height), 24);
    // One GC is made and kept across size changes.
    if (!direct.gc) direct.gc = XCreateGC(display, window, 0, nullptr);
  }
  // A server layout other than 32 bits per pixel draws nothing but still reports success.
  if (direct.image->bits_per_pixel != 32) return true;
  const auto w = static_cast<std::size_t>(window_width);
  std::uint32_t* out = direct.pixels.data();
  if (pixels && width > 0 && height > 0) {
    // Each window pixel takes the picture's pixel under its centre.
    if (direct.column_source.size() != w || direct.columns_for != width) {
      try {
        direct.column_source.resize(w);
      } catch (const std::bad_alloc&) {
        return false;
      }
      direct.columns_for = width;
      for (std::size_t x = 0; x < w; ++x)
        direct.column_source[x] = static_cast<int>((2 * static_cast<long long>(x) + 1) * width /
                                                   (2LL * window_width));
    }
    long long previous = -1;
    for (int y = 0; y < window_height; ++y) {
      long long source_row = (2LL * y + 1) * height / (2LL * window_height);
      std::uint32_t* row = out + static_cast<std::size_t>(y) * w;
      // When the window is taller than the picture, neighbouring rows share a source row. The row
      // just built is copied instead of being sampled again.
      if (source_row == previous) {
        std::memcpy(row, row - w, w * sizeof *row);
        continue;
      }
      previous = source_row;
      const std::uint32_t* from = pixels + static_cast<std::size_t>(source_row) * static_cast<std::size_t>(width);
      for (std::size_t x = 0; x < w; ++x) row[x] = from[direct.column_source[x]];
    }
  } else {
    // With no picture, the whole window is drawn black.
    std::fill(direct.pixels.begin(), direct.pixels.end(), 0u);
  }
  const auto width_x = static_cast<unsigned>(window_width);
  const auto height_x = static_cast<unsigned>(window_height);
  // The picture goes to the staging pixmap first and is then copied to the window in one request,
  // so no half-drawn frame shows. XFlush sends the requests without waiting for the server.
  XPutImage(display, direct.staging, direct.gc, direct.image, 0, 0, 0, 0, width_x, height_x);
  XCopyArea(display, direct.staging, window, direct.gc, 0, 0, width_x, height_x, 0, 0);
  XFlush(display);
  return true;
}

}  // namespace desktop
