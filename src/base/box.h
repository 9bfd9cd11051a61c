#pragma once

namespace hf {

// A rectangle of a screen or of a picture in twips (1/1440 inch): its top left corner and its
// size. Every layout table states its boxes with it; `twips::rect` turns one into pixels.
struct Box {
    int x, y, width, height;

    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
    friend constexpr bool operator==(const Box&, const Box&) = default;
};

}  // namespace hf
