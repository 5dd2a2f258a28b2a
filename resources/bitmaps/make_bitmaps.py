#!/usr/bin/env python3
"""Draws the product's bitmaps as 16-colour BMP files (the standard VGA palette):

  139.bmp  217 x 31  seven 31 x 31 frames of the search animation, magenta (0xFF00FF) is
                     transparent; frame 1 is the idle picture, frames 2 to 6 the waves of a
                     search going out from the printer; frame 0 is never drawn.
  302.bmp   64 x 16  four 16 x 16 row images, teal (COLORREF 0x808000, RGB 0,128,128) is
                     transparent; image 2 marks an ordinary device row, image 3 a highlighted one.
  205.bmp   23 x 15  the family list's drop button while the list is closed: a downward triangle.
  206.bmp   23 x 16  the same while the list is open: an upward triangle.

Run it from this folder; it rewrites the four files. Only the standard library is used.
"""
import math
import struct

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, MAGENTA, AQUA, WHITE = range(8, 16)


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):  # inclusive corners, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def hline(self, x0, x1, y, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y, colour)

    def arc(self, cx, cy, radius, start_deg, end_deg, colour, thickness=1):
        steps = max(16, int(radius * 8))
        for i in range(steps + 1):
            a = math.radians(start_deg + (end_deg - start_deg) * i / steps)
            for t in range(thickness):
                r = radius + t
                self.put(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)), colour)

    def triangle(self, apex_x, apex_y, half_width, height, pointing_down, colour):
        for row in range(height):
            w = half_width * row // max(1, height - 1)
            y = apex_y - row if pointing_down else apex_y + row
            self.hline(apex_x - w, apex_x + w, y, colour)

    def blit(self, other, ox, oy):
        for y in range(other.height):
            for x in range(other.width):
                self.put(ox + x, oy + y, other.pixels[y][x])


def write_bmp(path, canvas):
    """An uncompressed 4-bit BMP with the 16-colour palette, bottom-up rows."""
    row_bytes = ((canvas.width * 4 + 31) // 32) * 4
    image = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(canvas.width):
            value = canvas.pixels[y][x]
            if x % 2 == 0:
                row[x // 2] |= value << 4
            else:
                row[x // 2] |= value
        image += row
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 4, 0, len(image),
                       2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + palette + image)


def printer(canvas, x, y, paper=WHITE, body=SILVER, light=LIME):
    """A 14 x 12 printer whose top-left corner is at x, y."""
    canvas.rect(x + 3, y, x + 10, y + 4, paper)          # paper going in
    canvas.frame(x + 3, y, x + 10, y + 4, GRAY)
    canvas.rect(x, y + 4, x + 13, y + 9, body)           # body
    canvas.frame(x, y + 4, x + 13, y + 9, BLACK)
    canvas.hline(x + 1, x + 12, y + 5, WHITE)            # highlight on the top edge
    canvas.put(x + 11, y + 7, light)                     # power light
    canvas.rect(x + 3, y + 9, x + 10, y + 11, paper)     # paper coming out
    canvas.frame(x + 3, y + 9, x + 10, y + 11, GRAY)


def animation_frame(index):
    c = Canvas(31, 31, MAGENTA)
    # A larger printer in the lower left corner.
    c.rect(5, 13, 14, 18, WHITE)
    c.frame(5, 13, 14, 18, GRAY)
    c.rect(2, 18, 18, 26, SILVER)
    c.frame(2, 18, 18, 26, BLACK)
    c.hline(3, 17, 19, WHITE)
    c.hline(3, 17, 25, GRAY)
    c.rect(5, 26, 14, 29, WHITE)
    c.frame(5, 26, 14, 29, GRAY)
    c.put(16, 22, LIME if index >= 1 else GREEN)
    c.put(15, 22, GREEN)
    if index >= 2:
        # Waves going out to the upper right: the newest ring is bright, older ones fade.
        newest = index - 1          # 1..5 rings
        for ring in range(1, newest + 1):
            colour = BLUE if ring == newest else (NAVY if ring >= newest - 1 else GRAY)
            c.arc(17, 15, 3 + ring * 2.4, 10, 80, colour, thickness=1)
        # The search's target: a small dot that appears in the last frames.
        if index >= 5:
            c.rect(26, 3, 28, 5, RED if index == 6 else MAROON)
    return c


def row_image(index):
    c = Canvas(16, 16, TEAL)
    if index == 0:      # a computer: the row of a PC-based controller
        c.rect(2, 2, 13, 10, SILVER)
        c.frame(2, 2, 13, 10, BLACK)
        c.rect(4, 4, 11, 8, NAVY)
        c.rect(6, 11, 9, 12, GRAY)
        c.rect(3, 13, 12, 14, SILVER)
        c.frame(3, 13, 12, 14, BLACK)
    elif index == 1:    # a network plug
        c.rect(5, 2, 10, 9, SILVER)
        c.frame(5, 2, 10, 9, BLACK)
        c.rect(6, 3, 9, 5, YELLOW)
        c.rect(7, 10, 8, 14, BLACK)
    elif index == 2:    # an ordinary device row: a printer
        printer(c, 1, 2)
    else:               # a highlighted device row: the printer with a yellow light and paper
        printer(c, 1, 2, paper=YELLOW, light=RED)
        c.rect(13, 0, 15, 2, RED)
    return c


def drop_button(pointing_down, height):
    c = Canvas(23, height, SILVER)
    if pointing_down:
        c.triangle(11, height // 2 + 3, 5, 6, True, BLACK)
    else:
        c.triangle(11, height // 2 - 3, 5, 6, False, BLACK)
    return c


def main():
    strip = Canvas(217, 31, MAGENTA)
    for i in range(7):
        strip.blit(animation_frame(i), i * 31, 0)
    write_bmp("139.bmp", strip)

    rows = Canvas(64, 16, TEAL)
    for i in range(4):
        rows.blit(row_image(i), i * 16, 0)
    write_bmp("302.bmp", rows)

    write_bmp("205.bmp", drop_button(True, 15))
    write_bmp("206.bmp", drop_button(False, 16))


if __name__ == "__main__":
    main()
