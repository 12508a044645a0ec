#pragma once

#include <QMimeData>

#include "platform/controls/PictureFile.h"

// A picture on the clipboard: its own bytes for programs that take them as they are, and an
// image decoded only when a program asks for one (a photo's decode costs a moment).
class TPictureMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit TPictureMimeData(TPicture picture);
    const TPicture& Picture() const { return FPicture; }
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    TPicture FPicture;
    mutable QImage FImage;
};

// The clipboard's picture: its own bytes when it holds them in a format this program reads,
// else its image kept as PNG, or the picture file it names. Raises EPictureError when it holds
// none.
TPicture ClipboardPicture();
