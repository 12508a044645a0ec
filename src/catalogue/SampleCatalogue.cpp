/*
 * Turns an indented text of products into the rows of a catalogue. ParseItems reads each line into
 * a level, a name and what follows it; WriteSampleCatalogue then writes the items in the order of
 * the lines, and Picture draws a small image for those that name a kind. The order matters: a row
 * needs its parent's key, which the writer gives back when the parent is added. A line may
 * therefore be at most one level deeper than the one before it.
 */
#include "catalogue/SampleCatalogue.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>

#include "catalogue/CatalogueSchema.h"

namespace {

// Two spaces of indent for each level below the first; "name | description | picture".
const char* const Items = R"(
Computadores | Computadores completos, prontos a usar.
  Portáteis
    Portáteis de gama média
      Portátil Lumina 14 | Ecrã de 14 polegadas, 16 GB de memória, SSD de 512 GB. | laptop
        Bateria de 4 células | Bateria de substituição para o Lumina 14.
        Carregador USB-C 65 W
      Portátil Lumina 15 | Ecrã de 15,6 polegadas com teclado numérico. | laptop
    Ultraportáteis
      Portátil Aero 13 | Menos de 1 kg, autonomia de 14 horas.
        Capa de proteção Aero 13
  Computadores de secretária
    Torres
      Torre Atlas X | Torre para trabalho exigente e jogos. | tower
        Fonte de alimentação 550 W
        Ventoinha de 120 mm
    Tudo-em-um
      Tudo-em-um Vista 24
  Servidores
    Servidor de rack 1U | Dois processadores, oito baías de disco.
Periféricos | Tudo o que se liga ao computador.
  Monitores
    Monitor 24" Full HD | 1920 × 1080, painel IPS. | monitor
    Monitor 27" 4K | 3840 × 2160, ajuste de altura. | monitor
  Teclados
    Teclado mecânico PT | Disposição portuguesa, teclas silenciosas. | keyboard
    Teclado sem fios
  Ratos
    Rato óptico USB | mouse
    Rato ergonómico vertical
  Impressoras
    Impressoras laser
      Laser monocromática L200 | 30 páginas por minuto, frente e verso.
        Toner preto L200 | Rende cerca de 3000 páginas.
        Tambor L200
    Impressoras de jato de tinta
      Jato de tinta J50
        Tinteiro preto J50
        Tinteiro de cor J50
Componentes
  Processadores
    Processador de 8 núcleos
    Processador de 16 núcleos
  Memória
    Memória DDR4 16 GB
    Memória DDR5 32 GB
  Armazenamento
    Discos SSD
      SSD NVMe 1 TB | Leitura até 7000 MB/s.
      SSD SATA 500 GB
    Discos rígidos
      Disco de 4 TB a 7200 rpm
  Placas gráficas
    Placa gráfica de 8 GB
Redes
  Routers
    Router Wi-Fi 6
  Switches
    Switch de 24 portas
  Cabos
    Cabo de rede Cat 6 (5 m)
Software
  Sistemas operativos
  Escritório
    Folha de cálculo
  Segurança
    Antivírus (licença anual) | Proteção para três computadores.
)";

// Draws one of the kinds as a 96 by 72 picture and gives it as the bytes of a BMP file. A kind
// that matches no case, "mouse" among them, gets the last drawing.
QByteArray Picture(const QString& kind) {
    QImage image(96, 72, QImage::Format_RGB32);
    // A new QImage's pixels are not initialised, so the background is painted first.
    image.fill(QColor(250, 250, 250));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 60), 2));
    if (kind == QLatin1String("laptop")) {
        p.setBrush(QColor(70, 110, 170));
        p.drawRect(24, 14, 48, 32);
        p.setBrush(QColor(160, 160, 170));
        p.drawRect(14, 48, 68, 8);
    } else if (kind == QLatin1String("tower")) {
        p.setBrush(QColor(60, 60, 70));
        p.drawRect(34, 8, 28, 56);
        p.setBrush(QColor(80, 200, 120));
        p.drawEllipse(QPoint(48, 18), 3, 3);
    } else if (kind == QLatin1String("monitor")) {
        p.setBrush(QColor(30, 30, 40));
        p.drawRect(14, 8, 68, 44);
        p.setBrush(QColor(90, 150, 220));
        p.drawRect(18, 12, 60, 36);
        p.setBrush(QColor(120, 120, 130));
        p.drawRect(42, 52, 12, 8);
        p.drawRect(32, 60, 32, 4);
    } else if (kind == QLatin1String("keyboard")) {
        p.setBrush(QColor(200, 200, 205));
        p.drawRoundedRect(8, 24, 80, 28, 4, 4);
        p.setBrush(QColor(90, 90, 100));
        // Keys of 6 pixels, one every 8: the last column runs from 76 to 82 and the last row from
        // 44 to 50, inside the body's edges at 88 and 52.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 9; ++col) p.drawRect(12 + col * 8, 28 + row * 8, 6, 6);
    } else {
        p.setBrush(QColor(210, 210, 215));
        p.drawEllipse(QRect(34, 12, 28, 48));
        p.drawLine(48, 12, 48, 30);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

struct TSampleItem {
    int Level;
    QString Name;
    QString Description;
    QString PictureKind;
};

QList<TSampleItem> ParseItems() {
    QList<TSampleItem> items;
    // The text starts and ends with a line break; the empty pieces this leaves would otherwise
    // become items without a name.
    const QStringList lines = QString::fromUtf8(Items).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        int spaces = 0;
        while (spaces < line.size() && line[spaces] == QLatin1Char(' ')) ++spaces;
        const QStringList parts = line.mid(spaces).split(QLatin1Char('|'));
        // No indent is level 1 and eight spaces are level 5.
        TSampleItem item{spaces / 2 + 1, parts.value(0).trimmed(), QString(), QString()};
        for (int i = 1; i < parts.size(); ++i) {
            const QString part = parts[i].trimmed();
            static const QStringList kinds = {QStringLiteral("laptop"), QStringLiteral("tower"),
                                              QStringLiteral("monitor"), QStringLiteral("keyboard"),
                                              QStringLiteral("mouse")};
            // Parts after the name are told apart by content, not place: "Rato óptico USB | mouse"
            // has a picture and no description. A description that is just one of these words
            // would be taken for a picture.
            if (kinds.contains(part))
                item.PictureKind = part;
            else
                item.Description = part;
        }
        items.append(item);
    }
    return items;
}

}  // namespace

int WriteSampleCatalogue(const QString& path) {
    const QList<TSampleItem> items = ParseItems();
    TCatalogueWriter writer(path);
    // Index 0 stays 0, the parent of the top items; 1 to 5 are the levels, so a sixth level needs
    // a longer list.
    QList<qint64> parents(6, 0);  // the last key written on each level
    for (int i = 0; i < items.size(); ++i) {
        const TSampleItem& s = items[i];
        TItemRow row;
        row.NODE = parents[s.Level - 1];
        row.NOME = s.Name;
        row.Level = s.Level;
        row.HasDependent = i + 1 < items.size() && items[i + 1].Level > s.Level;
        row.DESCRICAO = s.Description;
        if (!s.PictureKind.isEmpty()) row.IMAGEM = Picture(s.PictureKind);
        // Lumina 14, on level 4, takes its parent from parents[3] and puts its own key in
        // parents[4], where its battery and charger find it; Lumina 15 then replaces it.
        parents[s.Level] = writer.Add(row);
    }
    writer.Commit();
    return int(items.size());
}
