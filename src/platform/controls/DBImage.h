#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/controls/DBControls.h"
#include "platform/controls/PictureFile.h"

// The picture of the current record: the field's bytes decoded at the size of the box, at its
// natural size when that is smaller, centred, over the panel's colour. A large picture is
// decoded on a worker thread, so the record's text never waits for it; a few recent ones are
// kept decoded. A picture file dropped on the box, or pasted into it, is offered to the owner.
class TDBImage : public QWidget {
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent = nullptr);
    ~TDBImage() override;
    void SetDataSource(TDataSource* source) { FLink.SetDataSource(source); }
    void SetDataField(const QString& name);
    // The picture as shown (decoded for the box), and the stored picture's own size.
    const QImage& Picture() const { return FPicture; }
    QSize PictureSize() const { return FSize; }
    // The picture is still to be read, or its decode on the worker thread is under way.
    bool Decoding() const { return FStale || FDecoding; }
    QString Problem() const { return FProblem; }
    // Reads the field now (at the start, once the window is first drawn).
    void Reload();
    // Writes the picture's bytes into the field (the record goes into edit state).
    void Store(const TPicture& picture);
    // Takes the clipboard's picture as the field's new value.
    void PasteFromClipboard();
    // Whether a drop or a paste may add a picture now (the owner's rule); the box then reports it.
    std::function<bool()> AcceptsPicture;
    // What assistive technology says of the box (a picture to it, in the owner's words): whether
    // the record has a picture, asked whenever the record's picture changes.
    std::function<QString(bool hasPicture)> DescribePicture;

signals:
    void FileDropped(const QString& path);
    void PasteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct TDecoded {
        QImage Image;
        QString Problem;
    };
    QSize Fit() const;
    void ReloadOnceDrawn();
    void Decode();
    void Show(const TDecoded& decoded);

    TFieldDataLink FLink;
    QByteArray FBytes;
    quint64 FId = 0;  // the bytes' identity in the cache
    QSize FSize;
    QImage FPicture;
    QString FProblem;
    bool FDecoding = false;
    bool FStale = false;
    bool FPainted = false;
    quint64 FRequest = 0;  // a later request makes an earlier answer stale
    QFutureWatcher<TDecoded>* FWatcher = nullptr;
    QTimer FResized;
    QTimer FReload;
};
