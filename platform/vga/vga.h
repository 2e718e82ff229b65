// A software VGA adapter with its graphics library: the 640x480 16-colour mode as a
// framebuffer of palette indices, the 80x25 colour text mode as BIOS-style text memory
// with display pages and a cursor, the 16 palette registers, and the drawing operations a
// DOS graphics library offers, each in a pixel form and a world-coordinate form.
// Invariants: pixels hold 0-15; every primitive clips at entry and never writes outside
// the framebuffer; world coordinates of any value (NaN, infinite, huge) are defined.
// Knows nothing of windows, terminals or the mouse; presenters read pixels() and palette().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/vga/video_config.h"

namespace gudgeon {

inline constexpr std::int16_t video_mode_text = 3;       // 80x25 colour text
inline constexpr std::int16_t video_mode_graphics = 18;  // 640x480, 16 colours

inline constexpr int graphics_width_px = 640;
inline constexpr int graphics_height_px = 480;
inline constexpr int cell_width_px = 8;
inline constexpr int cell_height_px = 16;
inline constexpr int text_columns = 80;
inline constexpr int graphics_text_rows = 30;
inline constexpr int text_mode_rows = 25;
inline constexpr int text_page_count = 8;
inline constexpr int text_page_bytes = 4096;  // 4000 used in 80x25

inline constexpr std::uint16_t line_style_solid = 0xFFFF;
inline constexpr std::uint16_t line_style_dotted = 0xAAAA;

// Shape controls of rectangle and ellipse.
enum class Control : std::int16_t { border = 2, fill = 3 };

// Put-image actions; the program uses replace only.
enum class PutAction : std::int16_t { pset = 3 };

enum class WindowOrientation : std::int16_t { y_down = 0, y_up = 1 };

struct PixelPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct WorldPoint {
  double x = 0.0;
  double y = 0.0;
};

struct TextPosition {
  std::int16_t row = 1;     // 1-based
  std::int16_t column = 1;  // 1-based
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// Cursor as the BIOS keeps it per text page.
struct BiosCursor {
  std::uint8_t row = 0;          // from 0
  std::uint8_t column = 0;       // from 0
  std::uint16_t shape = 0x0607;  // start scan line high byte, end scan line low byte
};

class Vga {
 public:
  Vga();

  // --- modes and configuration ---------------------------------------------------------
  // Enters mode 3 or 18 and returns the number of text rows of the new mode; any other
  // mode is refused with 0 and changes nothing. Mode 18 clears the framebuffer to pixel
  // value 0; mode 3 fills page 0 with blanks (attribute 07h) and makes it active.
  std::int16_t set_video_mode(std::int16_t mode);
  std::int16_t video_mode() const { return mode_; }
  VideoConfig video_configuration() const;

  // --- colours, palette, styles ----------------------------------------------------------
  // Graphics mode: the palette colour (0x00BBGGRR, 6-bit components) of pixel value 0.
  // Text mode: the background attribute 0-7. Returns the previous value.
  std::int32_t set_background_colour(std::int32_t colour);
  std::int16_t set_colour(std::int16_t index);       // drawing colour; returns previous
  std::int16_t colour() const { return colour_; }
  std::int16_t set_text_colour(std::int16_t index);  // returns previous
  std::int16_t text_colour() const { return text_colour_; }
  void set_line_style(std::uint16_t mask) { line_style_ = mask; }
  std::uint16_t line_style() const { return line_style_; }
  void remap_all_palette(const std::array<std::uint32_t, 16>& colours);
  const std::array<std::uint32_t, 16>& palette() const { return palette_; }

  // --- screen and text -------------------------------------------------------------------
  void clear_screen(std::int16_t area);  // 0: the whole screen
  void set_text_position(std::int16_t row, std::int16_t column);
  TextPosition text_position() const { return text_position_; }
  // Writes at the text position in the text colour; each 8x16 cell is drawn whole with
  // its background in pixel value 0, and the position advances.
  void output_text(std::string_view text);

  // --- world window ------------------------------------------------------------------------
  // The two x and the two y are each put in order; equal ones (or NaN) are refused with
  // false and leave the window as it was.
  bool set_window(WindowOrientation orientation, double x1, double y1, double x2, double y2);
  // World point of a pixel, exact: pixel column 0 and row 0 give x1 and (y up) y2.
  WorldPoint window_coordinates(std::int16_t x_px, std::int16_t y_px) const;
  // Pixel of a world point, rounded to nearest and saturated to the 16-bit range; NaN
  // maps to the most negative value, which lies off every screen.
  PixelPoint view_coordinates(double x, double y) const;

  // --- drawing: pixel form, then world form -------------------------------------------------
  void move_to(std::int16_t x, std::int16_t y);
  void move_to_w(double x, double y);
  void line_to(std::int16_t x, std::int16_t y);
  void line_to_w(double x, double y);
  void set_pixel(std::int16_t x, std::int16_t y);
  void set_pixel_w(double x, double y);
  std::int16_t get_pixel(std::int16_t x, std::int16_t y) const;  // -1 off screen
  void rectangle(Control control, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                 std::int16_t y2);
  void rectangle_w(Control control, double x1, double y1, double x2, double y2);
  void ellipse(Control control, std::int16_t x1, std::int16_t y1, std::int16_t x2,
               std::int16_t y2);
  void ellipse_w(Control control, double x1, double y1, double x2, double y2);
  // Fills, in the drawing colour, the region around the point bounded by pixels of the
  // boundary colour.
  void flood_fill(std::int16_t x, std::int16_t y, std::int16_t boundary);
  void flood_fill_w(double x, double y, std::int16_t boundary);
  // Arc of the ellipse in the box (x1, y1)-(x2, y2), counter-clockwise on screen from the
  // ray towards (x3, y3) to the ray towards (x4, y4).
  void arc(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t x3,
           std::int16_t y3, std::int16_t x4, std::int16_t y4);
  void arc_w(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
             double y4);

  // --- images ----------------------------------------------------------------------------
  // Bytes needed by get_image for the box with inclusive corners:
  // 4 + rows x 4 x ceil(columns / 8).
  std::int32_t image_size(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                          std::int16_t y2) const;
  std::int32_t image_size_w(double x1, double y1, double x2, double y2) const;
  // Captures the box into the buffer; does nothing when the buffer is smaller than
  // image_size. Pixels off the screen are captured as 0.
  void get_image(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::span<std::uint8_t> buffer) const;
  void get_image_w(double x1, double y1, double x2, double y2,
                   std::span<std::uint8_t> buffer) const;
  // Puts a captured image with its top-left pixel at the point; ignores a buffer that is
  // not a complete image.
  void put_image(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> buffer,
                 PutAction action);
  void put_image_w(double x, double y, std::span<const std::uint8_t> buffer, PutAction action);

  // --- BIOS text services (mode 3) -------------------------------------------------------------
  std::uint8_t active_page() const { return active_page_; }
  void select_active_page(std::uint8_t page);  // pages 0-7; others ignored
  BiosCursor cursor(std::uint8_t page) const;
  void set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column);
  void set_cursor_shape(std::uint16_t shape);  // of the active page
  // Colour text memory: 8 pages of 4096 bytes, each cell a character and an attribute.
  std::span<std::uint8_t> text_memory() { return text_memory_; }
  std::span<const std::uint8_t> text_memory() const { return text_memory_; }

  // --- adapter side: for presenters and the PNG writer -------------------------------------------
  // 640 x 480 palette indices, row-major from the top-left pixel.
  std::span<const std::uint8_t> pixels() const { return pixels_; }
  // Changes whenever something visible changed (pixels, palette, mode).
  std::uint64_t generation() const { return generation_; }
  // Called after every successful mode change with the new mode.
  void set_mode_observer(std::function<void(std::int16_t)> observer) {
    mode_observer_ = std::move(observer);
  }

 private:
  // members are the implementer's choice
  std::int16_t mode_ = video_mode_text;
  std::int16_t colour_ = 15;
  std::int16_t text_colour_ = 15;
  std::uint16_t line_style_ = line_style_solid;
  std::array<std::uint32_t, 16> palette_{};
  TextPosition text_position_;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> text_memory_;
  std::uint8_t active_page_ = 0;
  std::array<BiosCursor, text_page_count> cursors_{};
  std::uint64_t generation_ = 0;
  std::function<void(std::int16_t)> mode_observer_;
};

}  // namespace gudgeon
