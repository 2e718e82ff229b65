// A software VGA adapter with its graphics library: the 640x480 16-colour mode as a
// framebuffer of palette indices, the 80x25 colour text mode as BIOS-style text memory
// with display pages and a cursor, the 16 palette registers, and the drawing operations a
// DOS graphics library offers, each in a pixel form and a world-coordinate form.
// Invariants: pixels hold 0-15; every primitive clips at entry and never writes outside
// the framebuffer; world coordinates of any value (NaN, infinite, huge) are defined.
// Knows nothing of windows, terminals or the mouse; presenters read pixels() and palette().
// The drawing operations work on the framebuffer in either mode; it is on view in mode 18.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/vga/line_end_axis.h"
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

inline constexpr int image_header_bytes = 4;

// The standard 16-colour palette a mode change loads, 0x00BBGGRR with 6-bit components.
inline constexpr std::array<std::uint32_t, 16> default_palette = {
    0x000000, 0x2A0000, 0x002A00, 0x2A2A00, 0x00002A, 0x2A002A, 0x00152A, 0x2A2A2A,
    0x151515, 0x3F1515, 0x153F15, 0x3F3F15, 0x15153F, 0x3F153F, 0x153F3F, 0x3F3F3F};
inline constexpr std::uint32_t palette_component_mask = 0x3F3F3F;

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

// A world line end of both axes (see Vga::line_end_w).
struct LineEndPixel {
  LineEnd end = LineEnd::not_drawn;
  PixelPoint pixel;
};

// The line ends of a world window for callers that map many points (the plot's curves, on
// worker threads): inline, and an x mapped once serves any number of y.
class LineEndMap {
 public:
  [[nodiscard]] AxisEnd column(double x) const { return columns_.end(x); }
  [[nodiscard]] AxisEnd row(double y) const { return rows_.end(y); }
  // Not drawn when either coordinate is NaN, else clipped when either is out of range.
  [[nodiscard]] static LineEndPixel point(AxisEnd column, AxisEnd row) {
    if (column.end == LineEnd::not_drawn || row.end == LineEnd::not_drawn)
      return LineEndPixel{};
    if (column.end == LineEnd::clipped || row.end == LineEnd::clipped)
      return LineEndPixel{LineEnd::clipped, PixelPoint{}};
    return LineEndPixel{LineEnd::exact, PixelPoint{column.pixel, row.pixel}};
  }
  [[nodiscard]] LineEndPixel operator()(double x, double y) const {
    return point(column(x), row(y));
  }
  [[nodiscard]] LineEndRun column_run() const { return LineEndRun(columns_); }
  [[nodiscard]] LineEndRun row_run() const { return LineEndRun(rows_); }

 private:
  friend class Vga;
  LineEndMap(LineEndAxis columns, LineEndAxis rows) : columns_(columns), rows_(rows) {}
  LineEndAxis columns_;
  LineEndAxis rows_;
};

class Vga {
 public:
  Vga();

  // --- modes and configuration ---------------------------------------------------------
  // Enters mode 3 or 18 and returns the number of text rows of the new mode; any other
  // mode is refused with 0 and changes nothing. Mode 18 clears the framebuffer to pixel
  // value 0; mode 3 fills page 0 with blanks (attribute 07h) and makes it active, with its
  // cursor at (0, 0). Both load default_palette, as the BIOS does on a mode set, and put
  // the text position at (1, 1).
  std::int16_t set_video_mode(std::int16_t mode);
  std::int16_t video_mode() const { return mode_; }
  VideoConfig video_configuration() const;

  // --- colours, palette, styles ----------------------------------------------------------
  // Graphics mode: the palette colour (0x00BBGGRR, 6-bit components) of pixel value 0.
  // Text mode: the background attribute 0-7. Returns the previous value.
  std::int32_t set_background_colour(std::int32_t colour);
  std::int16_t set_colour(std::int16_t index);  // drawing colour; returns previous
  std::int16_t colour() const { return colour_; }
  std::int16_t set_text_colour(std::int16_t index);  // returns previous
  std::int16_t text_colour() const { return text_colour_; }
  void set_line_style(std::uint16_t mask) { line_style_ = mask; }
  std::uint16_t line_style() const { return line_style_; }
  void remap_all_palette(const std::array<std::uint32_t, 16>& colours);
  const std::array<std::uint32_t, 16>& palette() const { return palette_; }

  // --- screen and text -------------------------------------------------------------------
  // Every area is the whole screen, there being no viewport or text window smaller than it.
  // Mode 3: blanks in the text colour on the background colour on the active page.
  void clear_screen(std::int16_t area);
  // Clamped into the text grid of the mode.
  void set_text_position(std::int16_t row, std::int16_t column);
  TextPosition text_position() const { return text_position_; }
  // Writes at the text position in the text colour; each 8x16 cell is drawn whole with
  // its background in pixel value 0, and the position advances. Every byte is a glyph (no
  // control characters); past column 80 it goes on in column 1 of the next row, and cells
  // below the last row are not drawn. Mode 3 writes character and attribute instead.
  void output_text(std::string_view text);

  // --- world window ------------------------------------------------------------------------
  // The two x and the two y are each put in order; equal ones, NaN or infinite ones, or a
  // width or height beyond the double range are refused with false and leave the window as
  // it was. Until the first accepted call the window is the pixel grid (0..639, 0..479,
  // y down).
  bool set_window(WindowOrientation orientation, double x1, double y1, double x2, double y2);
  // World point of a pixel, exact: pixel column 0 and row 0 give x1 and (y up) y2.
  WorldPoint window_coordinates(std::int16_t x_px, std::int16_t y_px) const;
  // Pixel of a world point, rounded to nearest and saturated to the 16-bit range; NaN
  // maps to the most negative value, which lies off every screen.
  PixelPoint view_coordinates(double x, double y) const;
  // How a world line ending at this point treats the end: rounded to `pixel` as it is,
  // cut to the 16-bit range, or (NaN) not drawn at all. A solid line whose end is exact
  // always sets that end's pixel.
  using LineEnd = gudgeon::LineEnd;
  using LineEndPixel = gudgeon::LineEndPixel;
  LineEndPixel line_end_w(double x, double y) const;
  // line_end_w of the window in force, for a caller that maps many points (the plot's
  // curves, on worker threads); it keeps the window it was made with.
  LineEndMap line_end_map() const;

  // --- drawing: pixel form, then world form -------------------------------------------------
  // Lines and borders follow the line style from bit 15, one bit per pixel, off-screen
  // pixels included, restarting with every line. A world line whose end lies beyond the
  // 16-bit range is cut to it in its own direction; one with a NaN end draws nothing, and
  // world rectangles, ellipses and arcs with a NaN coordinate draw nothing either.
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
  void ellipse(Control control, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  void ellipse_w(Control control, double x1, double y1, double x2, double y2);
  // Fills, in the drawing colour, the 4-connected region around the point bounded by pixels
  // of the boundary colour; nothing when the point is off screen or of the boundary colour.
  void flood_fill(std::int16_t x, std::int16_t y, std::int16_t boundary);
  void flood_fill_w(double x, double y, std::int16_t boundary);
  // Arc of the ellipse in the box (x1, y1)-(x2, y2), counter-clockwise on screen from the
  // ray towards (x3, y3) to the ray towards (x4, y4); the whole ellipse when the two rays
  // are the same. Drawn solid.
  void arc(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t x3,
           std::int16_t y3, std::int16_t x4, std::int16_t y4);
  void arc_w(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
             double y4);

  // --- images ----------------------------------------------------------------------------
  // Image layout: width and height in pixels, each 16-bit little-endian; then, row by row
  // from the top, four bit planes of ceil(width / 8) bytes each, plane 0 (bit 0 of the
  // pixel value) first, the most significant bit of a byte its leftmost pixel, unused bits 0.
  // Bytes needed by get_image for the box with inclusive corners, in any order:
  // 4 + rows x 4 x ceil(columns / 8); 0 for a box wider or higher than the 16-bit header
  // can say (65536 pixels, corner to corner of the 16-bit range).
  std::int32_t image_size(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) const;
  std::int32_t image_size_w(double x1, double y1, double x2, double y2) const;
  // Captures the box into the buffer; does nothing when the buffer is smaller than
  // image_size. Pixels off the screen are captured as 0.
  void get_image(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::span<std::uint8_t> buffer) const;
  void get_image_w(double x1, double y1, double x2, double y2,
                   std::span<std::uint8_t> buffer) const;
  // Puts a captured image with its top-left pixel at the point, replacing the pixels it
  // covers on screen; ignores a buffer shorter than its header says, an empty image and
  // any action but pset.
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
  // Taking the writable view counts as a change of what is on view (generation()).
  std::span<std::uint8_t> text_memory() {
    ++generation_;
    return text_memory_;
  }
  std::span<const std::uint8_t> text_memory() const { return text_memory_; }

  // --- adapter side: for presenters and the PNG writer -------------------------------------------
  // 640 x 480 palette indices, row-major from the top-left pixel.
  std::span<const std::uint8_t> pixels() const { return pixels_; }
  // Changes whenever something visible changed (pixels, palette, text memory, cursor, mode).
  std::uint64_t generation() const { return generation_; }
  // Called after every successful mode change with the new mode.
  void set_mode_observer(std::function<void(std::int16_t)> observer) {
    mode_observer_ = std::move(observer);
  }

 private:
  struct Window {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = graphics_width_px - 1;
    double y2 = graphics_height_px - 1;
    WindowOrientation orientation = WindowOrientation::y_down;
  };
  // A point in pixel space before rounding.
  struct PixelSpacePoint {
    double x = 0.0;
    double y = 0.0;
  };

  int text_rows() const;
  std::uint8_t drawing_value() const { return static_cast<std::uint8_t>(colour_ & 0x0F); }
  std::uint8_t& pixel_at(int x, int y);
  std::uint8_t pixel_at(int x, int y) const;
  void plot(int x, int y, std::uint8_t value);
  void fill_span(int y, int x_from, int x_to, std::uint8_t value);
  void raster_line(int x0, int y0, int x1, int y1);
  void draw_text_cell(int row, int column, std::uint8_t byte);
  PixelSpacePoint to_pixel_space(double x, double y) const;
  std::optional<PixelPoint> view_point(double x, double y) const;  // nullopt for NaN

  std::int16_t mode_ = video_mode_text;
  std::int16_t colour_ = 15;
  std::int16_t text_colour_ = 15;
  std::uint16_t line_style_ = line_style_solid;
  std::array<std::uint32_t, 16> palette_{};
  TextPosition text_position_;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> text_memory_;
  std::int32_t text_background_ = 0;
  Window window_;
  static LineEndMap ends_of(const Window& window);
  LineEndMap ends_ = ends_of(Window{});  // the one mapping from world to pixel space
  PixelPoint position_;                  // graphics position, pixels
  PixelSpacePoint position_unrounded_;   // the same, as world lines need it
  std::uint8_t active_page_ = 0;
  std::array<BiosCursor, text_page_count> cursors_{};
  std::uint64_t generation_ = 0;
  std::function<void(std::int16_t)> mode_observer_;
};

}  // namespace gudgeon
