/*
 * Builds a catalogue in two passes: the tree is first laid out in memory as a list of parent
 * indexes and levels, then written row by row in that order. A row's key is its place in the list
 * plus one, so parents come before their children and keys run without gaps. The cached variant
 * wraps the generator and leaves a marker file holding the item count, which later runs read
 * instead of building again.
 */
#include "CatalogueGenerator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>
#include <cmath>
#include <vector>

#include "CatalogueSchema.h"

namespace {

const QStringList Words = {
    QStringLiteral("Água"),    QStringLiteral("Bateria"),  QStringLiteral("Cabo"),      QStringLiteral("Disco"),
    QStringLiteral("Ecrã"),    QStringLiteral("Fonte"),    QStringLiteral("Gravador"),  QStringLiteral("Hub"),
    QStringLiteral("Impressora"), QStringLiteral("Jogo"),  QStringLiteral("Kit"),       QStringLiteral("Leitor"),
    QStringLiteral("Memória"), QStringLiteral("Núcleo"),   QStringLiteral("Ótica"),     QStringLiteral("Placa"),
    QStringLiteral("Quadro"),  QStringLiteral("Rato"),     QStringLiteral("Servidor"),  QStringLiteral("Teclado"),
    QStringLiteral("Unidade"), QStringLiteral("Ventoinha"), QStringLiteral("Webcam"),   QStringLiteral("Xadrez"),
};

// Encoded once in memory; the same bytes go into each row that gets a picture.
QByteArray SmallPicture() {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

struct TPlanned {
    int Parent;  // index into the plan, -1 for the root level
    int Level;
};

}  // namespace

// The item count is a target, not a promise: the fixed part and the minimum of leaves can exceed
// it. Asking for 1000 gives 1213 rows, while asking for 1000000 gives exactly that many.
TGeneratedCatalogue GenerateCatalogue(const QString& path, int items) {
    // Plan breadth first, so parents get the smallest keys.
    std::vector<TPlanned> plan;
    // These two must stay at indexes 0 and 1: the children below, the names given while writing
    // and the default keys 1 and 2 in the result all count on it.
    plan.push_back({-1, 1});  // Dez
    plan.push_back({-1, 1});  // Mil
    const int internalTarget = std::min(items / 8, 30000);
    // The fourth root, because the fourth level ends up with fanout^4 items. For a million items
    // the target is 30000 and the fanout 13, so the last parent has key 31952.
    const int fanout = std::max(2, int(std::floor(std::pow(double(std::max(internalTarget, 16)), 0.25))));
    for (int r = 0; r < fanout; ++r) plan.push_back({-1, 1});
    for (int i = 0; i < 10; ++i) plan.push_back({0, 2});
    for (int i = 0; i < 1000; ++i) plan.push_back({1, 2});
    std::vector<int> level = {};
    for (int r = 0; r < fanout; ++r) level.push_back(2 + r);
    for (int depth = 2; depth <= 4; ++depth) {
        std::vector<int> next;
        for (int parent : level)
            for (int c = 0; c < fanout; ++c) {
                next.push_back(int(plan.size()));
                plan.push_back({parent, depth});
            }
        // After the loop this holds the indexes of the fourth-level items, the parents of the
        // leaves.
        level = next;
    }
    // The rest on the fifth level, spread over the fourth-level items (at least one each).
    const int leaves = std::max(int(level.size()), items - int(plan.size()));
    for (int i = 0; i < leaves; ++i) plan.push_back({level[size_t(i) % level.size()], 5});

    // Worked out before writing, since a row carries its flag but its children come later in the
    // plan.
    std::vector<bool> hasChildren(plan.size(), false);
    for (const TPlanned& p : plan)
        if (p.Parent >= 0) hasChildren[size_t(p.Parent)] = true;

    QFile::remove(path);
    // SQLite's side files belong to the old database and must not be left beside a new one of the
    // same name.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    TCatalogueWriter writer(path);
    // A fixed seed, so names repeat from run to run.
    QRandomGenerator random(20261215);
    const QByteArray picture = SmallPicture();
    const QString description = QStringLiteral("Descrição de exemplo com algum texto para ocupar espaço, "
                                               "como uma ficha de produto real teria. ")
                                    .repeated(3);
    for (size_t i = 0; i < plan.size(); ++i) {
        TItemRow row;
        row.PK = qint64(i) + 1;
        // Index to key: a child of index 0 gets NODE 1, and root items get 0.
        row.NODE = plan[i].Parent < 0 ? 0 : plan[i].Parent + 1;
        row.Level = plan[i].Level;
        row.HasDependent = hasChildren[i];
        if (i == 0)
            row.NOME = QStringLiteral("Dez");
        else if (i == 1)
            row.NOME = QStringLiteral("Mil");
        else
            row.NOME = QStringLiteral("%1 %2").arg(Words[int(random.bounded(Words.size()))]).arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
        if (i % 10 == 5) row.DESCRICAO = description;
        // The remainders 5 and 7 never meet, so no item has both a description and a picture.
        if (i % 100 == 7) row.IMAGEM = picture;
        writer.Add(row);
    }
    writer.Commit();
    TGeneratedCatalogue result;
    result.Path = path;
    result.Items = int(plan.size());
    result.DeepestItem = qint64(plan.size());
    return result;
}

// The file is named after the size asked for, but the marker holds the real count, which is also
// the last key. A count that doesn't read as a positive number leads to a new build.
TGeneratedCatalogue CachedCatalogue(const QString& folder, int items) {
    QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/generated-%2.mdb").arg(folder).arg(items);
    const QString marker = path + QStringLiteral(".done");
    QFile done(marker);
    if (QFile::exists(path) && done.open(QIODevice::ReadOnly)) {
        TGeneratedCatalogue result;
        result.Path = path;
        result.Items = done.readAll().trimmed().toInt();
        result.DeepestItem = result.Items;
        if (result.Items > 0) return result;
    }
    // Removed first and written again only after generation returns, so an interrupted build is
    // not taken for a finished one.
    QFile::remove(marker);
    const TGeneratedCatalogue result = GenerateCatalogue(path, items);
    if (done.open(QIODevice::WriteOnly)) done.write(QByteArray::number(result.Items));
    return result;
}
