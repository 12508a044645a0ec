#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QListWidget>
#include <functional>

// A row of small pictures, each known by a key: decoded to thumbnails on a worker thread, so
// the window never waits for them. A picture file dropped on the row is offered to the owner.
class TPictureStrip : public QListWidget {
    Q_OBJECT
public:
    struct TEntry {
        qint64 Key = 0;
        QByteArray Bytes;
    };
    explicit TPictureStrip(QWidget* parent = nullptr);
    ~TPictureStrip() override;
    // The pictures shown from now on, the one with this key current (none: the first).
    void Show(const QList<TEntry>& entries, qint64 current = 0);
    qint64 CurrentKey() const;
    QList<qint64> Keys() const;
    bool Decoding() const { return FDecoding; }
    // What each picture is called (n of count), for its hint and assistive technology.
    std::function<QString(int n, int count)> EntryName;
    // Whether a drop may add a picture now (the owner's rule).
    std::function<bool()> AcceptsPicture;

signals:
    void FileDropped(const QString& path);

protected:
    // The row's own commands (its actions' keys) come before the window's on the same keys.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* ActionFor(const QKeyEvent* key) const;
    quint64 FRequest = 0;
    bool FDecoding = false;
    QFutureWatcher<QList<QImage>>* FWatcher = nullptr;
};
