#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

// How well text reads on a background, as the accessibility guidelines measure it: the ratio of
// their relative luminances, from 1 (none) to 21; 3 or more reads well for text of this size.
inline double RelativeLuminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
inline double ContrastRatio(const QColor& a, const QColor& b) {
    const double x = RelativeLuminance(a), y = RelativeLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
inline bool Readable(const QColor& text, const QColor& background) {
    return ContrastRatio(text, background) >= 3.0;
}
