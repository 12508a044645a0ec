/*
 * Turns a driver's log, line by line, into the digests a cut may leave, and tests a catalogue file
 * against them. Take fills the history and Acceptable reads it. That list is what CheckAfterCut
 * expects, and its answer is a text that is empty on success.
 */
#include "faults/SavedState.h"

#include "app/DM.h"
#include "catalogue/CatalogueSchema.h"
#include "catalogue/CatalogueTree.h"
#include "faults/CatalogueDigest.h"
#include "platform/db/store/StoreFactory.h"

QList<QByteArray> TSaveHistory::Acceptable() const {
    // Before the first reported save the starting state takes its place, so the list holds one or
    // two digests.
    QList<QByteArray> states{Saved.isEmpty() ? Start : Saved.last()};
    if (!Pending.isEmpty()) states.append(Pending);
    return states;
}

void TSaveHistory::Take(const QByteArray& line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.value(0) == "start" && words.size() == 2) {
        Start = words[1];
    } else if (words.value(0) == "pending" && words.size() == 3) {
        Pending = words[2];
    } else if (words.value(0) == "saved" && words.size() == 2 && !Pending.isEmpty()) {
        // A saved line carries no digest, so it takes the one its pending line gave; without one
        // it is ignored.
        Saved.append(Pending);
        Pending.clear();
    }
}

QString CheckAfterCut(const QString& path, const QList<QByteArray>& acceptable) {
    try {
        {
            // The inner block ends the data module's life before the checks below open the file
            // themselves.
            TDataModule1 dm;
            dm.CatalogueLocation = path;
            dm.ADOtblProducts.Open();
        }
        const QStringList problems = CheckCatalogue(path);
        if (!problems.isEmpty()) return QStringLiteral("not usable: ") + problems.join(u"; ");
        const QByteArray digest = CatalogueDigest(path);
        TStoreOptions options;
        options.ReadOnly = true;
        const TTreeCheck tree = CheckCatalogueTree(*OpenCatalogueStore(path, options));
        if (!tree.Sound())
            return QStringLiteral("the tree is not sound: %1").arg(tree.Problems.value(0).Text);
        if (!acceptable.contains(digest))
            return QStringLiteral(
                       "the items are neither those of the last reported save nor "
                       "those of the batch being saved (%1 found; %2 expected)")
                .arg(QString::fromLatin1(digest),
                     QString::fromLatin1(acceptable.join(QByteArrayLiteral(" or "))));
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("cannot be opened: ") + QString::fromUtf8(e.what());
    }
}
