#include "platform/present/sdl/x11_picture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace gudgeon {
namespace {

// The shift of an 8-bit channel mask, or -1 for any other mask.
int channel_shift(unsigned long mask) {
  if (mask == 0)
    return -1;
  const int shift = std::countr_zero(mask);
  return (mask >> shift) == 0xFF ? shift : -1;
}

// Set by the handler below while an attach is tried; a remote server refuses it.
bool attach_refused = false;
extern "C" int on_attach_error(Display*, XErrorEvent*) {
  attach_refused = true;
  return 0;
}

}  // namespace

std::unique_ptr<X11Picture> X11Picture::make(Display* display, Window window, int width_px,
                                             int height_px) {
  int render_event = 0;
  int render_error = 0;
  if (XShmQueryExtension(display) == False ||
      XRenderQueryExtension(display, &render_event, &render_error) == False)
    return nullptr;
  XWindowAttributes attributes{};
  // SDL may give its window a DirectColor visual (for gamma ramps): its pixel values are
  // the same as TrueColor's, and the nearest-pixel scaling copies them unchanged.
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.visual == nullptr ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
    return nullptr;
  const Visual& visual = *attributes.visual;
  XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
  const int red_shift = channel_shift(visual.red_mask);
  const int green_shift = channel_shift(visual.green_mask);
  const int blue_shift = channel_shift(visual.blue_mask);
  if (format == nullptr || red_shift < 0 || green_shift < 0 || blue_shift < 0)
    return nullptr;

  std::unique_ptr<X11Picture> picture(new X11Picture(display, width_px, height_px));
  picture->red_shift_ = red_shift;
  picture->green_shift_ = green_shift;
  picture->blue_shift_ = blue_shift;
  picture->image_ = XShmCreateImage(
      display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
      &picture->segment_, static_cast<unsigned>(width_px), static_cast<unsigned>(height_px));
  XImage* image = picture->image_;
  constexpr int native_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (image == nullptr || image->bits_per_pixel != 32 || image->byte_order != native_order)
    return nullptr;
  picture->segment_.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
             IPC_CREAT | 0600);
  if (picture->segment_.shmid < 0)
    return nullptr;
  void* memory = shmat(picture->segment_.shmid, nullptr, 0);
  // Gone with the last detach, whatever becomes of this process.
  shmctl(picture->segment_.shmid, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1))
    return nullptr;
  picture->segment_.shmaddr = image->data = static_cast<char*>(memory);
  picture->segment_.readOnly = False;

  // Only the attach's own error is caught: earlier requests are done first.
  XSync(display, False);
  attach_refused = false;
  XErrorHandler previous = XSetErrorHandler(on_attach_error);
  const Bool attached = XShmAttach(display, &picture->segment_);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (attached == False || attach_refused)
    return nullptr;
  picture->attached_ = true;

  picture->pixmap_ =
      XCreatePixmap(display, window, static_cast<unsigned>(width_px),
                    static_cast<unsigned>(height_px), static_cast<unsigned>(attributes.depth));
  picture->gc_ = XCreateGC(display, picture->pixmap_, 0, nullptr);
  picture->source_ = XRenderCreatePicture(display, picture->pixmap_, format, 0, nullptr);
  picture->target_ = XRenderCreatePicture(display, window, format, 0, nullptr);
  XRenderSetPictureFilter(display, picture->source_, FilterNearest, nullptr, 0);

  // Fresh pages cost far more on their first touch than on any later copy, on either side
  // of the connection: touched here, while the window is still hidden, and the server's
  // copy made while the program goes on.
  std::memset(image->data, 0, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  XShmPutImage(display, picture->pixmap_, picture->gc_, image, 0, 0, 0, 0,
               static_cast<unsigned>(width_px), static_cast<unsigned>(height_px), False);
  XFlush(display);
  return picture;
}

X11Picture::~X11Picture() {
  if (!display_lost_) {
    if (target_ != 0)
      XRenderFreePicture(display_, target_);
    if (source_ != 0)
      XRenderFreePicture(display_, source_);
    if (pixmap_ != 0)
      XFreePixmap(display_, pixmap_);
    if (attached_)
      XShmDetach(display_, &segment_);
  }
  // Also on a lost connection, for the memory Xlib keeps of it: Xlib sends nothing more
  // on a connection it has found broken.
  if (gc_ != nullptr)
    XFreeGC(display_, gc_);
  if (!display_lost_)
    XFlush(display_);
  if (image_ != nullptr) {
    image_->data = nullptr;  // the segment's, not Xlib's to free
    XDestroyImage(image_);
  }
  if (segment_.shmaddr != nullptr)
    shmdt(segment_.shmaddr);
}

std::uint32_t X11Picture::pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
  return std::uint32_t{red} << red_shift_ | std::uint32_t{green} << green_shift_ |
         std::uint32_t{blue} << blue_shift_;
}

std::span<std::uint32_t> X11Picture::row(int y) {
  auto* start =
      reinterpret_cast<std::uint32_t*>(image_->data + std::ptrdiff_t{y} * image_->bytes_per_line);
  return {start, static_cast<std::size_t>(width_px_)};
}

bool X11Picture::send(const WindowLayout& layout) {
  if (display_lost_)
    return true;
  if (layout.scale != source_scale_) {
    const std::optional<FixedPointSampling> sampling = nearest_pixel_sampling(layout.scale);
    if (!sampling)
      return false;
    // The server samples the nearest pixel at the centre of each window pixel, half a step
    // in, and a unit below it.
    const XFixed offset = sampling->start - sampling->step / 2 + 1;
    XTransform transform{
        {{sampling->step, 0, offset}, {0, sampling->step, offset}, {0, 0, XDoubleToFixed(1.0)}}};
    XRenderSetPictureTransform(display_, source_, &transform);
    source_scale_ = layout.scale;
  }
  XShmPutImage(display_, pixmap_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(width_px_),
               static_cast<unsigned>(height_px_), False);
  const SurfaceRect image = image_rect(layout);
  XRenderComposite(display_, PictOpSrc, source_, None, target_, 0, 0, 0, 0, image.x, image.y,
                   static_cast<unsigned>(image.w), static_cast<unsigned>(image.h));
  const std::vector<SurfaceRect> bars = letterbox_bars(layout);
  if (!bars.empty()) {
    std::vector<XRectangle> rects;
    for (const SurfaceRect& bar : bars)
      rects.push_back({static_cast<short>(bar.x), static_cast<short>(bar.y),
                       static_cast<unsigned short>(bar.w), static_cast<unsigned short>(bar.h)});
    const XRenderColor black{0, 0, 0, 0xFFFF};
    XRenderFillRectangles(display_, PictOpSrc, target_, &black, rects.data(),
                          static_cast<int>(rects.size()));
  }
  XSync(display_, False);
  return true;
}

}  // namespace gudgeon
