#include "localization/MessageTexts.h"

#include <QHash>

const TMessageRow MessageRows[] = {
    {u"The catalogue is not open.", u"Le catalogue n'est pas ouvert.",
     u"O catálogo não está aberto.", u"El catálogo no está abierto."},
    {u"The catalogue '%1' cannot be written: the file or its folder is read-only. Your changes "
     u"are kept; save them again once the file can be written.",
     u"Impossible d'écrire dans le catalogue « %1 » : le fichier ou son dossier est en lecture "
     u"seule. Vos modifications sont conservées ; enregistrez-les de nouveau quand le fichier "
     u"pourra être écrit.",
     u"Não é possível escrever no catálogo '%1': o ficheiro ou a sua pasta só permitem leitura. "
     u"As suas alterações foram mantidas; guarde-as de novo quando o ficheiro puder ser escrito.",
     u"No se puede escribir en el catálogo «%1»: el archivo o su carpeta son de solo lectura. "
     u"Sus cambios se conservan; guárdelos de nuevo cuando se pueda escribir el archivo."},
    {u" Your changes are kept; save them again once the cause is gone.",
     u" Vos modifications sont conservées ; enregistrez-les de nouveau une fois la cause réglée.",
     u" As suas alterações foram mantidas; guarde-as de novo quando a causa estiver resolvida.",
     u" Sus cambios se conservan; guárdelos de nuevo cuando la causa se haya resuelto."},
    {u"The catalogue '%1' is busy: another program (perhaps another copy of this one) is "
     u"writing to it.%2",
     u"Le catalogue « %1 » est occupé : un autre programme (peut-être une autre copie de "
     u"celui-ci) est en train d'y écrire.%2",
     u"O catálogo '%1' está ocupado: outro programa (talvez outra cópia deste) está a escrever "
     u"nele.%2",
     u"El catálogo «%1» está ocupado: otro programa (quizá otra copia de este) está "
     u"escribiendo en él.%2"},
    {u"The catalogue '%1' cannot be written: the file or its folder is read-only.%2",
     u"Impossible d'écrire dans le catalogue « %1 » : le fichier ou son dossier est en lecture "
     u"seule.%2",
     u"Não é possível escrever no catálogo '%1': o ficheiro ou a sua pasta só permitem "
     u"leitura.%2",
     u"No se puede escribir en el catálogo «%1»: el archivo o su carpeta son de solo "
     u"lectura.%2"},
    {u"The catalogue '%1' cannot be written: the disk is full.%2",
     u"Impossible d'écrire dans le catalogue « %1 » : le disque est plein.%2",
     u"Não é possível escrever no catálogo '%1': o disco está cheio.%2",
     u"No se puede escribir en el catálogo «%1»: el disco está lleno.%2"},
    {u"The catalogue '%1' could not be written: input/output error (%2).%3",
     u"Le catalogue « %1 » n'a pas pu être écrit : erreur d'entrée/sortie (%2).%3",
     u"Não foi possível escrever o catálogo '%1': erro de entrada/saída (%2).%3",
     u"No se pudo escribir el catálogo «%1»: error de entrada/salida (%2).%3"},
    {u"The catalogue '%1' could not be read: input/output error (%2).%3",
     u"Le catalogue « %1 » n'a pas pu être lu : erreur d'entrée/sortie (%2).%3",
     u"Não foi possível ler o catálogo '%1': erro de entrada/saída (%2).%3",
     u"No se pudo leer el catálogo «%1»: error de entrada/salida (%2).%3"},
    {u"'%1' is not a catalogue database, or its beginning is damaged.",
     u"« %1 » n'est pas une base de catalogue, ou son début est endommagé.",
     u"'%1' não é uma base de dados de catálogo, ou o seu início está danificado.",
     u"«%1» no es una base de datos de catálogo, o su comienzo está dañado."},
    {u"The catalogue '%1' is damaged (%2).", u"Le catalogue « %1 » est endommagé (%2).",
     u"O catálogo '%1' está danificado (%2).", u"El catálogo «%1» está dañado (%2)."},
    {u"The catalogue '%1' cannot be opened: %2. Check that the file and its folder can be read "
     u"(and written).",
     u"Impossible d'ouvrir le catalogue « %1 » : %2. Vérifiez que le fichier et son dossier "
     u"peuvent être lus (et écrits).",
     u"Não é possível abrir o catálogo '%1': %2. Verifique se o ficheiro e a sua pasta podem "
     u"ser lidos (e escritos).",
     u"No se puede abrir el catálogo «%1»: %2. Compruebe que el archivo y su carpeta se pueden "
     u"leer (y escribir)."},
    {u"A value does not fit the catalogue '%1': %2.",
     u"Une valeur ne convient pas au catalogue « %1 » : %2.",
     u"Um valor não cabe no catálogo '%1': %2.", u"Un valor no cabe en el catálogo «%1»: %2."},
    {u"Database error in '%1': %2.%3", u"Erreur de base de données dans « %1 » : %2.%3",
     u"Erro da base de dados em '%1': %2.%3", u"Error de base de datos en «%1»: %2.%3"},
    {u"The catalogue '%1' does not exist.", u"Le catalogue « %1 » n'existe pas.",
     u"O catálogo '%1' não existe.", u"El catálogo «%1» no existe."},
    {u"'%1' is a folder or a device, not a catalogue file.",
     u"« %1 » est un dossier ou un périphérique, pas un fichier de catalogue.",
     u"'%1' é uma pasta ou um dispositivo, não um ficheiro de catálogo.",
     u"«%1» es una carpeta o un dispositivo, no un archivo de catálogo."},
    {u"The catalogue '%1' cannot be read: permission denied.",
     u"Impossible de lire le catalogue « %1 » : permission refusée.",
     u"Não é possível ler o catálogo '%1': permissão negada.",
     u"No se puede leer el catálogo «%1»: permiso denegado."},
    {u"The catalogue '%1' is an empty file (0 bytes): it holds no items. Replace it with a "
     u"catalogue, or delete it and create a new one with 'pelidor-db create'.",
     u"Le catalogue « %1 » est un fichier vide (0 octet) : il ne contient aucun élément. "
     u"Remplacez-le par un catalogue, ou supprimez-le et créez-en un nouveau avec "
     u"« pelidor-db create ».",
     u"O catálogo '%1' é um ficheiro vazio (0 bytes): não tem itens. Substitua-o por um "
     u"catálogo, ou elimine-o e crie um novo com 'pelidor-db create'.",
     u"El catálogo «%1» es un archivo vacío (0 bytes): no contiene elementos. Sustitúyalo por "
     u"un catálogo, o elimínelo y cree uno nuevo con «pelidor-db create»."},
    {u"'%1' is a Microsoft Access (Jet) database, the format of the older Windows version. It "
     u"cannot be opened as it is: it must first be converted into a catalogue of this program.",
     u"« %1 » est une base Microsoft Access (Jet), le format de l'ancienne version Windows. Il "
     u"ne peut pas être ouvert tel quel : il doit d'abord être converti en catalogue de ce "
     u"programme.",
     u"'%1' é uma base de dados Microsoft Access (Jet), o formato da versão antiga para "
     u"Windows. Não pode ser aberta assim: tem primeiro de ser convertida num catálogo deste "
     u"programa.",
     u"«%1» es una base de datos Microsoft Access (Jet), el formato de la versión antigua para "
     u"Windows. No se puede abrir tal cual: primero hay que convertirla en un catálogo de este "
     u"programa."},
    {u"'%1' is not a catalogue database: its contents are of an unknown kind (a damaged file, "
     u"or a file of another program).",
     u"« %1 » n'est pas une base de catalogue : son contenu est d'un type inconnu (un fichier "
     u"endommagé, ou un fichier d'un autre programme).",
     u"'%1' não é uma base de dados de catálogo: o seu conteúdo é de um tipo desconhecido (um "
     u"ficheiro danificado, ou um ficheiro de outro programa).",
     u"«%1» no es una base de datos de catálogo: su contenido es de un tipo desconocido (un "
     u"archivo dañado, o un archivo de otro programa)."},
    {u"'%1' is not a valid integer value for field '%2'.",
     u"« %1 » n'est pas un nombre entier valable pour le champ « %2 ».",
     u"'%1' não é um valor inteiro válido para o campo '%2'.",
     u"«%1» no es un valor entero válido para el campo «%2»."},
    {u"%1 is not a valid value for field '%2': it must lie between %3 and %4.",
     u"%1 n'est pas une valeur valable pour le champ « %2 » : elle doit être comprise entre %3 "
     u"et %4.",
     u"%1 não é um valor válido para o campo '%2': tem de estar entre %3 e %4.",
     u"%1 no es un valor válido para el campo «%2»: debe estar entre %3 y %4."},
    {u"'%1' is not a valid Boolean value for field '%2'.",
     u"« %1 » n'est pas une valeur booléenne valable pour le champ « %2 ».",
     u"'%1' não é um valor booleano válido para o campo '%2'.",
     u"«%1» no es un valor booleano válido para el campo «%2»."},
    {u"The text for field '%1' is %2 characters long; at most %3 fit.",
     u"Le texte du champ « %1 » compte %2 caractères ; %3 au plus y tiennent.",
     u"O texto do campo '%1' tem %2 caracteres; cabem no máximo %3.",
     u"El texto del campo «%1» tiene %2 caracteres; caben como máximo %3."},
    {u"%1 is empty: it holds no picture.", u"%1 est vide : il ne contient aucune image.",
     u"%1 está vazio: não contém nenhuma imagem.", u"%1 está vacío: no contiene ninguna imagen."},
    {u"%1 is not a picture this program can read (bitmap, JPEG, PNG or GIF).",
     u"%1 n'est pas une image que ce programme sait lire (bitmap, JPEG, PNG ou GIF).",
     u"%1 não é uma imagem que este programa consiga ler (bitmap, JPEG, PNG ou GIF).",
     u"%1 no es una imagen que este programa pueda leer (mapa de bits, JPEG, PNG o GIF)."},
    {u"%1 is not a %2 picture: its contents are %3.",
     u"%1 n'est pas une image %2 : son contenu est %3.",
     u"%1 não é uma imagem %2: o seu conteúdo é %3.",
     u"%1 no es una imagen %2: su contenido es %3."},
    {u"%1 is damaged: its size cannot be read.",
     u"%1 est endommagé : sa taille ne peut pas être lue.",
     u"%1 está danificado: não é possível ler o seu tamanho.",
     u"%1 está dañado: no se puede leer su tamaño."},
    {u"%1 is too large to show safely: %2 by %3 pixels (at most %4 on a side).",
     u"%1 est trop grand pour être affiché sans risque : %2 sur %3 pixels (au plus %4 de côté).",
     u"%1 é demasiado grande para ser mostrado em segurança: %2 por %3 píxeis (no máximo %4 "
     u"de lado).",
     u"%1 es demasiado grande para mostrarlo con seguridad: %2 por %3 píxeles (como máximo %4 "
     u"por lado)."},
    {u"%1 is damaged and cannot be read (%2).", u"%1 est endommagé et ne peut pas être lu (%2).",
     u"%1 está danificado e não pode ser lido (%2).", u"%1 está dañado y no se puede leer (%2)."},
    {u"%1 is damaged: %2", u"%1 est endommagé : %2", u"%1 está danificado: %2",
     u"%1 está dañado: %2"},
    {u"The file '%1'", u"Le fichier « %1 »", u"O ficheiro '%1'", u"El archivo «%1»"},
    {u"%1 cannot be read: %2.", u"%1 ne peut pas être lu : %2.", u"%1 não pode ser lido: %2.",
     u"%1 no se puede leer: %2."},
    {u"%1 is too large for a picture.", u"%1 est trop grand pour une image.",
     u"%1 é demasiado grande para uma imagem.", u"%1 es demasiado grande para una imagen."},
    {u"The picture could not be converted to a bitmap.",
     u"L'image n'a pas pu être convertie en bitmap.",
     u"Não foi possível converter a imagem em bitmap.",
     u"No se pudo convertir la imagen a mapa de bits."},
    {u"bitmap", u"bitmap", u"bitmap", u"mapa de bits"},
    {u"The stored picture", u"L'image enregistrée", u"A imagem guardada", u"La imagen guardada"},
    {u"The clipboard holds no picture.", u"Le presse-papiers ne contient aucune image.",
     u"A área de transferência não contém nenhuma imagem.",
     u"El portapapeles no contiene ninguna imagen."},
    {u"Attention!", u"Attention!", u"Atenção!", u"¡Atención!"},
    {u"The file 'informatica.mdb' is a catalogue of the older version (Access). Convert it "
     u"now?\rThe original will be kept as '%1'.",
     u"Le fichier 'informatica.mdb' est un catalogue de l'ancienne version (Access). Le "
     u"convertir maintenant ?\rL'original sera conservé sous '%1'.",
     u"O ficheiro 'informatica.mdb' é um catálogo da versão anterior (Access). Convertê-lo "
     u"agora?\rO original será guardado como '%1'.",
     u"El archivo 'informatica.mdb' es un catálogo de la versión anterior (Access). "
     u"¿Convertirlo ahora?\rEl original se guardará como '%1'."},
    {u"Converting the catalogue...", u"Conversion du catalogue...", u"A converter o catálogo...",
     u"Convirtiendo el catálogo..."},
    {u"Catalogue converted: %1 items.", u"Catalogue converti : %1 éléments.",
     u"Catálogo convertido: %1 itens.", u"Catálogo convertido: %1 elementos."},
    {u"Did not come over whole:", u"N'ont pas été repris entièrement :", u"Não vieram inteiros:",
     u"No se transfirieron completos:"},
    {u"The conversion failed; the original file was left as it was.\r%1",
     u"La conversion a échoué ; le fichier d'origine est resté tel quel.\r%1",
     u"A conversão falhou; o ficheiro original ficou como estava.\r%1",
     u"La conversión falló; el archivo original quedó como estaba.\r%1"},
    {u"The settings file '%1' cannot be written: %2.",
     u"Impossible d'écrire le fichier de réglages « %1 » : %2.",
     u"Não é possível escrever o ficheiro de definições '%1': %2.",
     u"No se puede escribir el archivo de configuración «%1»: %2."},
    {u"\rThe program goes on; window places and texts will not be kept.",
     u"\rLe programme continue ; la place des fenêtres et les textes ne seront pas conservés.",
     u"\rO programa continua; as posições das janelas e os textos não serão guardados.",
     u"\rEl programa continúa; no se guardarán la posición de las ventanas ni los textos."},
};
const int MessageRowCount = int(std::size(MessageRows));

QString TMessageTranslator::translate(const char* context, const char* source, const char*,
                                      int) const {
    static const QHash<QString, int> rowOf = [] {
        QHash<QString, int> rows;
        for (int i = 0; i < MessageRowCount; ++i)
            rows.insert(QString::fromUtf16(MessageRows[i].English), i);
        return rows;
    }();
    if (qstrcmp(context, "Pelidor") != 0) return QString();
    const auto it = rowOf.constFind(QString::fromUtf8(source));
    if (it == rowOf.constEnd()) return QString();
    const TMessageRow& row = MessageRows[*it];
    const char16_t* text = FLanguage == 0   ? row.French
                           : FLanguage == 1 ? row.Portuguese
                                            : row.Spanish;
    return QString::fromUtf16(text);
}
