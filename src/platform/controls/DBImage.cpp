#include "platform/controls/DBImage.h"

#include <QCache>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/controls/AccessibleRole.h"
#include "platform/controls/PictureMimeData.h"
#include "platform/controls/UiLog.h"
#include "platform/controls/WaitIndicator.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "text/UserText.h"

namespace {

// Decoded on this thread when small enough to cost less than a frame.
constexpr qint64 DecodeHereBytes = 256 * 1024;
constexpr qint64 DecodeHerePixels = 2'000'000;

// Recent pictures, decoded for their box: walking back and forth between items shows them at
// once. Counted in KB; the window's thread alone uses it.
QCache<QString, QImage>& Decoded() {
    static QCache<QString, QImage> cache(48 * 1024);
    return cache;
}
QString CacheKey(quint64 id, qsizetype size, QSize fit) {
    return QStringLiteral("%1:%2:%3x%4").arg(id).arg(size).arg(fit.width()).arg(fit.height());
}

}  // namespace

TDBImage::TDBImage(QWidget* parent) : QWidget(parent) {
    SetAccessibleRole("TDBImage", QAccessible::Graphic);  // a picture, not an empty pane
    setAutoFillBackground(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    FLink.OnDataChange = [this] { ReloadOnceDrawn(); };
    FReload.setSingleShot(true);
    connect(&FReload, &QTimer::timeout, this, [this] {
        if (TWaitIndicator::Waiting()) return FReload.start(50);  // still stale
        try {
            Reload();
        } catch (const std::exception& e) {
            // The record may have gone meanwhile, or the catalogue stopped answering: the box
            // says so, and the next change of record tries again.
            FBytes.clear();
            FPicture = QImage();
            FDecoding = false;
            FProblem = QString::fromUtf8(e.what());
            qCWarning(lcUi) << "stored picture not read:" << FProblem;
            update();
        }
    });
    FResized.setSingleShot(true);
    FResized.setInterval(120);
    connect(&FResized, &QTimer::timeout, this, [this] {
        if (!FBytes.isEmpty() && FProblem.isEmpty()) Decode();
    });
}

TDBImage::~TDBImage() = default;

void TDBImage::SetDataField(const QString& name) {
    FLink.FieldName = name;
    ReloadOnceDrawn();
}

// While the window starts, its first paint comes first: the picture is read once the window is
// idle after it, never while a request waits for the server (the connection answers one at a
// time).
void TDBImage::ReloadOnceDrawn() {
    if (FPainted) return Reload();
    FStale = true;
}

QSize TDBImage::Fit() const {
    const QSize box = size() * devicePixelRatioF();
    return box.isEmpty() ? QSize(1, 1) : box;
}

void TDBImage::Reload() {
    FReload.stop();
    FStale = false;
    TField* field = FLink.Field();
    const QByteArray bytes = field ? field->AsBytes() : QByteArray();
    if (DescribePicture) {
        const QString description = DescribePicture(!bytes.isEmpty());
        if (description != accessibleDescription()) setAccessibleDescription(description);
    }
    if (bytes.isSharedWith(FBytes) || (bytes.size() == FBytes.size() && bytes == FBytes)) return;
    FBytes = bytes;
    FId = qHash(bytes);
    FSize = PictureSizeOf(bytes);
    FPicture = QImage();
    FProblem.clear();
    ++FRequest;
    FDecoding = false;
    if (!FBytes.isEmpty()) Decode();
    update();
}

void TDBImage::Decode() {
    const QSize fit = Fit();
    if (const QImage* cached = Decoded().object(CacheKey(FId, FBytes.size(), fit))) {
        ++FRequest;
        FDecoding = false;
        Show({*cached, QString()});
        return;
    }
    const QByteArray bytes = FBytes;
    const auto decode = [bytes, fit] {
        TDecoded d;
        try {
            d.Image = DecodePicture(bytes, UserText("The stored picture"), fit);
        } catch (const EPictureError& e) {
            d.Problem = QString::fromUtf8(e.what());
        }
        return d;
    };
    // A small file may still claim many pixels (a flat PNG): those go to the worker too.
    const bool here = bytes.size() <= DecodeHereBytes &&
                      qint64(FSize.width()) * FSize.height() <= DecodeHerePixels;
    if (here) {
        ++FRequest;
        FDecoding = false;
        Show(decode());
        return;
    }
    const quint64 request = ++FRequest;
    FDecoding = true;
    delete FWatcher;
    auto* watcher = new QFutureWatcher<TDecoded>(this);
    FWatcher = watcher;
    connect(watcher, &QFutureWatcher<TDecoded>::finished, this, [this, watcher, request, fit] {
        if (request != FRequest) return;
        FDecoding = false;
        const TDecoded d = watcher->result();
        if (!d.Image.isNull())
            Decoded().insert(CacheKey(FId, FBytes.size(), fit), new QImage(d.Image),
                             int(std::max<qint64>(1, d.Image.sizeInBytes() / 1024)));
        Show(d);
    });
    watcher->setFuture(QtConcurrent::run(decode));
}

void TDBImage::Show(const TDecoded& decoded) {
    FPicture = decoded.Image;
    FProblem = decoded.Problem;
    if (!FProblem.isEmpty()) qCWarning(lcUi) << "stored picture not shown:" << FProblem;
    update();
}

void TDBImage::Store(const TPicture& picture) {
    TField* field = FLink.Field();
    if (!field) return;
    FLink.DataSet()->Edit();
    field->SetAsBytes(picture.Bytes);
}

void TDBImage::PasteFromClipboard() { Store(ClipboardPicture()); }

void TDBImage::paintEvent(QPaintEvent*) {
    if (!FPainted) {
        FPainted = true;
        if (FStale) FReload.start(0);
    }
    QPainter p(this);
    if (!FPicture.isNull()) {
        // At its natural size, centred; a picture larger than the box is shown whole, scaled
        // down with its proportions kept, rather than only its middle.
        QSizeF size = QSizeF(FPicture.size()) / devicePixelRatioF();
        if (size.width() > width() || size.height() > height())
            size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                            size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, FPicture);
    } else if (!FProblem.isEmpty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, FProblem);
    }
}

void TDBImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Decoded again for a box that now shows more of it; a smaller box just draws it smaller.
    const QSize fit = Fit();
    if (!FPicture.isNull() && FPicture.size() != FSize && FPicture.width() < fit.width() &&
        FPicture.height() < fit.height())
        FResized.start();
}

void TDBImage::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        if (AcceptsPicture && AcceptsPicture()) emit PasteRequested();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDBImage::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!AcceptsPicture || !AcceptsPicture() || !data->hasUrls()) return;
    const QList<QUrl> urls = data->urls();
    if (urls.size() == 1 && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TDBImage::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    emit FileDropped(urls.first().toLocalFile());
}
