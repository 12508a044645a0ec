/*
 * Plans a whole item tree in memory, then writes it as one row per plan entry, so an entry's index
 * plus one is its key. The plan depends only on the item count and the random draws have a fixed
 * seed, so equal counts give equal rows. CachedCatalogue puts a marker with the figures beside a
 * finished file and generates only when the pair cannot be used. PrepareItemTable then ties a
 * connection and a table to such a file without opening either.
 */
#include "support/CatalogueGenerator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>
#include <cmath>
#include <vector>

#include "catalogue/CatalogueSchema.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"

namespace {

// Names are drawn from here by seeded random index, so adding, removing or moving a word changes
// the generated names. NamePrefixes counts on "Água", "Rato", "Teclado" and "Ótica" being in the
// list.
const QStringList Words = {
    QStringLiteral("Água"),      QStringLiteral("Bateria"), QStringLiteral("Cabo"),
    QStringLiteral("Disco"),     QStringLiteral("Ecrã"),    QStringLiteral("Fonte"),
    QStringLiteral("Gravador"),  QStringLiteral("Hub"),     QStringLiteral("Impressora"),
    QStringLiteral("Jogo"),      QStringLiteral("Kit"),     QStringLiteral("Leitor"),
    QStringLiteral("Memória"),   QStringLiteral("Núcleo"),  QStringLiteral("Ótica"),
    QStringLiteral("Placa"),     QStringLiteral("Quadro"),  QStringLiteral("Rato"),
    QStringLiteral("Servidor"),  QStringLiteral("Teclado"), QStringLiteral("Unidade"),
    QStringLiteral("Ventoinha"), QStringLiteral("Webcam"),  QStringLiteral("Xadrez"),
};

// BMP keeps the pixels uncompressed, so even one plain colour takes at least 24 * 24 * 3 = 1,728
// bytes in each row that has it.
QByteArray SmallPicture() {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

struct TPlanned;
bool IsChainItem(const std::vector<TPlanned>& plan, int index);

// An entry's position matters: it fixes the item's key and is what its children store as Parent.
// Children is only a promise until the planning loop reaches the entry and appends them.
struct TPlanned {
    int Parent;  // index into the plan, -1 for the root level
    int Level;
    int Children;  // how many children to plan for it
};

// Whether an item lies in the "Fundo" branch (plan index 2).
bool IsChainItem(const std::vector<TPlanned>& plan, int index) {
    while (index > 2) index = plan[size_t(index)].Parent;
    // The climb stops at 0, 1 or 2, or at -1 when it passes through one of the ten later roots.
    return index == 2;
}

}  // namespace

void RemoveCatalogueFiles(const QString& path) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

TGeneratedCatalogue GenerateCatalogue(const QString& path, int items) {
    // Breadth first, so parents get the smallest keys.
    constexpr int Roots = 10;
    // About an eighth of the items may be parents, capped so that their keys stay within the limit
    // checked below.
    const int internalTarget = std::min(items / 8, 29000);
    // The largest fanout whose levels two to four fit the target, but at least 2. For 100,000
    // items the target is 12,500: fanout 10 needs 10 * (10 + 100 + 1000) = 11,100 and fits, 11
    // would need 14,630.
    int fanout = 2;
    while (Roots * ((fanout + 1) + (fanout + 1) * (fanout + 1) +
                    (fanout + 1) * (fanout + 1) * (fanout + 1)) <=
           internalTarget)
        ++fanout;
    const int fourthLevel = Roots * fanout * fanout * fanout;
    // The special roots with their branches, then levels one to four of the regular roots: 1,133 +
    // 1,110 + 10,000 = 12,243 at fanout 10.
    const int fixedItems =
        3 + 10 + 1000 + 3 + 9 + 27 + 81 + Roots * (1 + fanout + fanout * fanout) + fourthLevel;
    // At least one leaf for each fourth-level item, so a small request gives more than it asked
    // for: at fanout 2 the least is 1,363 items. For 100,000 items there are 87,757 leaves.
    const int leaves = std::max(fourthLevel, items - fixedItems);

    std::vector<TPlanned> plan = {{-1, 1, 10}, {-1, 1, 1000}, {-1, 1, 3}};
    for (int r = 0; r < Roots; ++r) plan.push_back({-1, 1, fanout});
    int fourthSeen = 0;
    qint64 deepItem = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        // A copy, not a reference: push_back below may move the vector's storage.
        const TPlanned p = plan[i];
        for (int c = 0; c < p.Children; ++c) {
            TPlanned child{int(i), p.Level + 1, 0};
            // The "Fundo" branch has to be tested first, since its items also have i >= 3 and
            // would otherwise get the regular fanout.
            if (i == 2 || (p.Level > 1 && IsChainItem(plan, int(i)))) {
                child.Children = child.Level < 5 ? 3 : 0;
            } else if (i >= 3 && child.Level < 4) {
                child.Children = fanout;
            } else if (i >= 3 && child.Level == 4) {
                // the rest of the items, spread over the fourth level
                child.Children = leaves / fourthLevel + (fourthSeen < leaves % fourthLevel ? 1 : 0);
                // Counts the fourth-level items so that the first ones take the remainder: 87,757
                // leaves over 10,000 parents give 9 children to the first 7,757 and 8 to the
                // others.
                ++fourthSeen;
            }
            plan.push_back(child);
            // After the push the plan's size is the new item's key. Only the first match is kept,
            // which is key 1203 at fanout 2.
            if (child.Level == 5 && deepItem == 0 && IsChainItem(plan, int(plan.size()) - 1))
                deepItem = qint64(plan.size());
        }
    }

    std::vector<bool> hasChildren(plan.size(), false);
    for (const TPlanned& p : plan)
        if (p.Parent >= 0) hasChildren[size_t(p.Parent)] = true;
    // Index 32766 has key 32767, the last one allowed for a parent. The check runs before the old
    // file is removed, so a refused plan leaves that file alone.
    for (size_t i = 0; i < plan.size(); ++i)
        if (hasChildren[i] && i >= 32767)
            throw std::logic_error("a parent key does not fit the parent field");

    RemoveCatalogueFiles(path);
    TCatalogueWriter writer(path);
    QRandomGenerator random(20261215);
    const QByteArray picture = SmallPicture();
    const QString description = QStringLiteral(
                                    "Descrição de exemplo com algum texto para ocupar espaço, "
                                    "como uma ficha de produto real teria. ")
                                    .repeated(3);
    for (size_t i = 0; i < plan.size(); ++i) {
        TItemRow row;
        row.PK = qint64(i) + 1;
        // Keys start at 1, which leaves 0 free to mean the root level.
        row.NODE = plan[i].Parent < 0 ? 0 : plan[i].Parent + 1;
        row.Level = plan[i].Level;
        row.HasDependent = hasChildren[i];
        if (i == 0)
            row.NOME = QStringLiteral("Dez");
        else if (i == 1)
            row.NOME = QStringLiteral("Mil");
        else if (i == 2)
            row.NOME = QStringLiteral("Fundo");
        else
            row.NOME = QStringLiteral("%1 %2")
                           .arg(Words[int(random.bounded(Words.size()))])
                           .arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
        // Remainders 5 and 7 keep descriptions and pictures off the first three roots and never
        // put both on one row.
        if (i % 10 == 5) row.DESCRICAO = description;
        if (i % 100 == 7) row.IMAGEM = picture;
        writer.Add(row);
    }
    writer.Commit();
    TGeneratedCatalogue result;
    result.Path = path;
    result.Items = int(plan.size());
    result.DeepItem = deepItem;
    result.LastItem = qint64(plan.size());
    return result;
}

TGeneratedCatalogue CachedCatalogue(const QString& folder, int items) {
    QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/generated-%2.mdb").arg(folder).arg(items);
    const QString marker = path + QStringLiteral(".done");
    QFile done(marker);
    if (QFile::exists(path) && done.open(QIODevice::ReadOnly)) {
        TGeneratedCatalogue result;
        result.Path = path;
        // A missing or unreadable figure becomes 0, which the test below rejects, so a damaged
        // marker leads to a new generation.
        const QList<QByteArray> figures = done.readAll().trimmed().split(' ');
        result.Items = figures.value(0).toInt();
        result.DeepItem = figures.value(1).toLongLong();
        result.LastItem = result.Items;
        if (result.Items > 0 && result.DeepItem > 0) return result;
    }
    // Removed before generating, so a run broken off halfway leaves no marker that vouches for a
    // partial file.
    QFile::remove(marker);
    const TGeneratedCatalogue result = GenerateCatalogue(path, items);
    if (done.open(QIODevice::WriteOnly))
        done.write(QByteArray::number(result.Items) + ' ' + QByteArray::number(result.DeepItem));
    return result;
}

void PrepareItemTable(TADOConnection& connection, TADOTable& table, const QString& path) {
    // A copy, because replace() changes the string in place. Quotes inside the path are doubled:
    // a"b becomes "a""b".
    QString source = path;
    connection.ConnectionString =
        QStringLiteral("Data Source=\"%1\";").arg(source.replace(u'"', QStringLiteral("\"\"")));
    connection.ChangeChannel = QLatin1String(ItemSchema::ChangeChannel);
    connection.NameColumn = ItemSchema::Name(ItemSchema::NOME);
    table.SetConnection(&connection);
    table.SetTableName(QLatin1String(ItemSchema::TableName));
    ItemSchema::DeclareFields(table);
}

QStringList NamePrefixes() {
    // "Zz" begins no generated name, so it measures a search that finds nothing.
    return {QStringLiteral("água 1"), QStringLiteral("Rato 5"), QStringLiteral("tecl"),
            QStringLiteral("Ótica 09"), QStringLiteral("Zz")};
}
