#pragma once

#include <QProxyStyle>

// The application's style, with its standard icons read when first drawn. Qt reads a standard
// icon's file when the icon is made, and the first such read loads every image-format plugin:
// a few milliseconds at start-up for the menu bar's extension button, which is seldom drawn.
class TLazyIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
