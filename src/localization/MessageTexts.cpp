/*
 * Turns the program's own English messages into French, Portuguese or Spanish. The table holds a
 * message's four texts side by side, and the translator finds the row by the English text, through
 * an index from text to row number that is built on the first call and then shared by all
 * translators of this class. The translator's language number only chooses which text of the row
 * is given. A message of another context, or one without a row, gets a null string, so that Qt
 * goes on to other translators and in the end shows the English.
 */
#include "localization/MessageTexts.h"

#include <QHash>

// One message a row, in English, French, Portuguese and Spanish. The English is the key, so a
// message reworded where it is used must be reworded here too, or it is shown in English. Markers
// such as %1 are filled by number and may change places: the row "The role '%2' may not connect to
// the database of '%1'" starts with the second. The plain %s of "Move %s items into item" has no
// number, so its order must stay the same in all four. Leading blanks and \r belong to the text
// and are kept in each language.
const TMessageRow MessageRows[] = {
    {u"another user changed it", u"un autre utilisateur l'a modifié", u"outro utilizador alterou-o",
     u"otro usuario lo cambió"},
    {u"another user deleted it", u"un autre utilisateur l'a supprimé",
     u"outro utilizador eliminou-o", u"otro usuario lo eliminó"},
    {u"another user deleted the item it is under",
     u"un autre utilisateur a supprimé l'élément sous lequel il se trouve",
     u"outro utilizador eliminou o item debaixo do qual está",
     u"otro usuario eliminó el elemento bajo el que está"},
    {u"it would lie below the last level", u"il se trouverait sous le dernier niveau",
     u"ficaria abaixo do último nível", u"quedaría por debajo del último nivel"},
    {u"the item it was moved under was moved meanwhile",
     u"l'élément sous lequel il a été déplacé a été déplacé entre-temps",
     u"o item para onde foi mudado mudou de lugar entretanto",
     u"el elemento bajo el que se trasladó fue trasladado entretanto"},
    {u"another user put items under it", u"un autre utilisateur a placé des éléments sous lui",
     u"outro utilizador pôs itens debaixo dele", u"otro usuario puso elementos debajo de él"},
    {u"Some of your changes were not saved to the catalogue '%1': %2. Everything else was saved; "
     u"the changes left out are kept.",
     u"Certaines de vos modifications n'ont pas été enregistrées dans le catalogue « %1 » : %2. "
     u"Tout le reste a été enregistré ; les modifications laissées de côté sont conservées.",
     u"Algumas das suas alterações não foram guardadas no catálogo '%1': %2. Tudo o resto foi "
     u"guardado; as alterações deixadas de fora são mantidas.",
     u"Algunos de sus cambios no se guardaron en el catálogo «%1»: %2. Todo lo demás se guardó; "
     u"los cambios que quedaron fuera se conservan."},
    {u"Your unsaved changes cannot be kept in '%1' in case the program stops: %2",
     u"Vos modifications non enregistrées ne peuvent pas être conservées dans « %1 » au cas où le "
     u"programme s'arrêterait : %2",
     u"As suas alterações por guardar não podem ser mantidas em '%1' para o caso de o programa "
     u"parar: %2",
     u"Sus cambios sin guardar no se pueden conservar en «%1» por si el programa se detiene: %2"},
    {u"the disk is full", u"le disque est plein", u"o disco está cheio", u"el disco está lleno"},
    {u"The catalogue '%1' cannot be written: the file or its folder is read-only.",
     u"Le catalogue « %1 » ne peut pas être écrit : le fichier ou son dossier est en lecture "
     u"seule.",
     u"O catálogo '%1' não pode ser escrito: o ficheiro ou a sua pasta só permitem leitura.",
     u"El catálogo «%1» no se puede escribir: el archivo o su carpeta son de solo lectura."},
    {u"'%1' is a catalogue on a server: copies and repairs of it are the server's own business "
     u"(pg_dump), or it is pulled into a file, mended there and pushed to a new database.",
     u"« %1 » est un catalogue sur un serveur : ses copies et ses réparations relèvent du "
     u"serveur lui-même (pg_dump), ou bien on le rapatrie dans un fichier, on le répare là et on "
     u"l'envoie dans une nouvelle base.",
     u"'%1' é um catálogo num servidor: as suas cópias e reparações cabem ao próprio servidor "
     u"(pg_dump), ou então é trazido para um ficheiro, reparado aí e enviado para uma nova base "
     u"de dados.",
     u"«%1» es un catálogo en un servidor: sus copias y reparaciones son cosa del propio "
     u"servidor (pg_dump), o bien se trae a un archivo, se repara allí y se envía a una nueva "
     u"base de datos."},
    {u"The catalogue server '%1' holds no table '%2' with a key: it is not a catalogue of this "
     u"program, or it is damaged.",
     u"Le serveur de catalogue « %1 » ne contient pas de table « %2 » avec une clé : ce n'est "
     u"pas un catalogue de ce programme, ou il est endommagé.",
     u"O servidor de catálogo '%1' não tem nenhuma tabela '%2' com chave: não é um catálogo "
     u"deste programa, ou está danificado.",
     u"El servidor de catálogo «%1» no tiene ninguna tabla «%2» con clave: no es un catálogo "
     u"de este programa, o está dañado."},
    {u"Another user deleted this item from the catalogue '%1': your change to it cannot be "
     u"saved. Cancel it to go on.",
     u"Un autre utilisateur a supprimé cet élément du catalogue « %1 » : votre modification ne "
     u"peut pas être enregistrée. Annulez-la pour continuer.",
     u"Outro utilizador eliminou este item do catálogo '%1': a sua alteração não pode ser "
     u"guardada. Cancele-a para continuar.",
     u"Otro usuario eliminó este elemento del catálogo «%1»: su cambio no se puede guardar. "
     u"Cancélelo para continuar."},
    {u"Nothing was saved to the catalogue '%1'.",
     u"Rien n'a été enregistré dans le catalogue « %1 ».", u"Nada foi guardado no catálogo '%1'.",
     u"No se guardó nada en el catálogo «%1»."},
    {u"Another user saved a change to %1 after you began changing it.",
     u"Un autre utilisateur a enregistré une modification de %1 après que vous avez commencé à "
     u"le modifier.",
     u"Outro utilizador guardou uma alteração a %1 depois de ter começado a alterá-lo.",
     u"Otro usuario guardó un cambio en %1 después de que usted empezara a cambiarlo."},
    {u"Another user deleted %1; your changes to it cannot be saved.",
     u"Un autre utilisateur a supprimé %1 ; vos modifications de cet élément ne peuvent pas être "
     u"enregistrées.",
     u"Outro utilizador eliminou %1; as suas alterações a esse item não podem ser guardadas.",
     u"Otro usuario eliminó %1; sus cambios en ese elemento no se pueden guardar."},
    {u"Your changes are kept: save again to write them over the other user's, or cancel them to "
     u"see what the other user saved.",
     u"Vos modifications sont conservées : enregistrez de nouveau pour les écrire par-dessus "
     u"celles de l'autre utilisateur, ou annulez-les pour voir ce qu'il a enregistré.",
     u"As suas alterações foram mantidas: guarde de novo para as escrever por cima das do outro "
     u"utilizador, ou cancele-as para ver o que ele guardou.",
     u"Sus cambios se conservan: guarde de nuevo para escribirlos sobre los del otro usuario, o "
     u"cancélelos para ver lo que él guardó."},
    {u"The database '%1' holds no catalogue: make one there with pelidor-db create or pelidor-db "
     u"push.",
     u"La base de données « %1 » ne contient aucun catalogue : créez-en un avec pelidor-db "
     u"create ou pelidor-db push.",
     u"A base de dados '%1' não tem nenhum catálogo: crie um com pelidor-db create ou "
     u"pelidor-db push.",
     u"La base de datos «%1» no contiene ningún catálogo: cree uno con pelidor-db create o "
     u"pelidor-db push."},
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
    {u"The catalogue '%1' has given out the last key an item can have (%2): no item can be "
     u"added to it. Export it to CSV and import that into a new catalogue, which gives every "
     u"item a new key.",
     u"Le catalogue « %1 » a attribué la dernière clé qu'un élément peut avoir (%2) : aucun "
     u"élément ne peut plus y être ajouté. Exportez-le en CSV et importez celui-ci dans un "
     u"nouveau catalogue, qui donne une nouvelle clé à chaque élément.",
     u"O catálogo '%1' já deu a última chave que um item pode ter (%2): não se lhe pode juntar "
     u"mais nenhum item. Exporte-o para CSV e importe esse ficheiro para um catálogo novo, que "
     u"dá uma chave nova a cada item.",
     u"El catálogo «%1» ya dio la última clave que puede tener un elemento (%2): no se le puede "
     u"añadir ningún elemento más. Expórtelo a CSV e importe ese archivo en un catálogo nuevo, "
     u"que da una clave nueva a cada elemento."},
    {u" A log of changes, '%1', lies beside it: if it came there from another catalogue (copied "
     u"along with another file), move it away and open the catalogue again.",
     u" Un journal des modifications, « %1 », se trouve à côté : s'il vient d'un autre catalogue "
     u"(copié avec un autre fichier), déplacez-le et ouvrez à nouveau le catalogue.",
     u" Está ao lado um registo de alterações, '%1': se veio de outro catálogo (copiado com "
     u"outro ficheiro), mude-o de lugar e abra o catálogo de novo.",
     u" Junto a él hay un registro de cambios, «%1»: si vino de otro catálogo (copiado junto con "
     u"otro archivo), muévalo y vuelva a abrir el catálogo."},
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
    {u"The catalogue server '%1' cannot be used: %2",
     u"Le serveur de catalogue « %1 » ne peut pas être utilisé : %2",
     u"O servidor de catálogo '%1' não pode ser usado: %2",
     u"No se puede usar el servidor de catálogo «%1»: %2"},
    {u"The catalogue server '%1' refused a request.",
     u"Le serveur de catalogue « %1 » a refusé une demande.",
     u"O servidor de catálogo '%1' recusou um pedido.",
     u"El servidor de catálogo «%1» rechazó una petición."},
    {u"The catalogue server '%1' cannot be used.",
     u"Le serveur de catalogue « %1 » ne peut pas être utilisé.",
     u"O servidor de catálogo '%1' não pode ser usado.",
     u"No se puede usar el servidor de catálogo «%1»."},
    {u"The server said: %1", u"Le serveur a répondu : %1", u"O servidor respondeu: %1",
     u"El servidor respondió: %1"},
    {u"Your role on the server '%1' may not do this. Ask the catalogue's administrator for the "
     u"right (pelidor-db grant).",
     u"Votre rôle sur le serveur « %1 » ne peut pas faire cela. Demandez-en le droit à "
     u"l'administrateur du catalogue (pelidor-db grant).",
     u"O seu papel no servidor '%1' não pode fazer isto. Peça esse direito ao administrador do "
     u"catálogo (pelidor-db grant).",
     u"Su rol en el servidor «%1» no puede hacer esto. Pida ese derecho al administrador del "
     u"catálogo (pelidor-db grant)."},
    {u"The server '%1' took too long and the request was given up. Try again; if it keeps "
     u"happening, tell the server's administrator.",
     u"Le serveur « %1 » a mis trop de temps et la demande a été abandonnée. Réessayez ; si cela "
     u"se répète, prévenez l'administrateur du serveur.",
     u"O servidor '%1' demorou demasiado e o pedido foi abandonado. Tente de novo; se voltar a "
     u"acontecer, avise o administrador do servidor.",
     u"El servidor «%1» tardó demasiado y se abandonó la petición. Inténtelo de nuevo; si se "
     u"repite, avise al administrador del servidor."},
    {u"Another user of the server '%1' was changing the same items. Try again in a moment.",
     u"Un autre utilisateur du serveur « %1 » modifiait les mêmes éléments. Réessayez dans un "
     u"instant.",
     u"Outro utilizador do servidor '%1' estava a alterar os mesmos itens. Tente de novo daqui a "
     u"pouco.",
     u"Otro usuario del servidor «%1» estaba cambiando los mismos elementos. Inténtelo de nuevo "
     u"dentro de un momento."},
    {u"The disk of the server '%1' is full: nothing was saved. Tell the server's administrator.",
     u"Le disque du serveur « %1 » est plein : rien n'a été enregistré. Prévenez "
     u"l'administrateur du serveur.",
     u"O disco do servidor '%1' está cheio: nada foi guardado. Avise o administrador do "
     u"servidor.",
     u"El disco del servidor «%1» está lleno: no se guardó nada. Avise al administrador del "
     u"servidor."},
    {u"The server '%1' is short of resources and refused the request. Try again later, or tell "
     u"the server's administrator.",
     u"Le serveur « %1 » manque de ressources et a refusé la demande. Réessayez plus tard, ou "
     u"prévenez l'administrateur du serveur.",
     u"O servidor '%1' tem falta de recursos e recusou o pedido. Tente mais tarde, ou avise o "
     u"administrador do servidor.",
     u"Al servidor «%1» le faltan recursos y rechazó la petición. Inténtelo más tarde, o avise "
     u"al administrador del servidor."},
    {u"The server '%1' did not accept the password of the role '%2'.",
     u"Le serveur « %1 » n'a pas accepté le mot de passe du rôle « %2 ».",
     u"O servidor '%1' não aceitou a palavra-passe do papel '%2'.",
     u"El servidor «%1» no aceptó la contraseña del rol «%2»."},
    {u"The server '%1' asks for a password, and none was given (in the address, in ~/.pgpass or "
     u"in PGPASSWORD).",
     u"Le serveur « %1 » demande un mot de passe, et aucun n'a été donné (dans l'adresse, dans "
     u"~/.pgpass ou dans PGPASSWORD).",
     u"O servidor '%1' pede uma palavra-passe, e nenhuma foi dada (no endereço, em ~/.pgpass ou "
     u"em PGPASSWORD).",
     u"El servidor «%1» pide una contraseña, y no se dio ninguna (en la dirección, en ~/.pgpass "
     u"o en PGPASSWORD)."},
    {u"The server '%1' has no database '%2'.", u"Le serveur « %1 » n'a pas de base « %2 ».",
     u"O servidor '%1' não tem a base de dados '%2'.",
     u"El servidor «%1» no tiene la base de datos «%2»."},
    {u"The server '%1' has no role '%2'.", u"Le serveur « %1 » n'a pas de rôle « %2 ».",
     u"O servidor '%1' não tem o papel '%2'.", u"El servidor «%1» no tiene el rol «%2»."},
    {u"The role '%2' may not connect to the database of '%1'. Ask the server's administrator for "
     u"the right.",
     u"Le rôle « %2 » ne peut pas se connecter à la base de « %1 ». Demandez-en le droit à "
     u"l'administrateur du serveur.",
     u"O papel '%2' não pode ligar-se à base de dados de '%1'. Peça esse direito ao "
     u"administrador do servidor.",
     u"El rol «%2» no puede conectarse a la base de datos de «%1». Pida ese derecho al "
     u"administrador del servidor."},
    {u"The server '%1' did not answer in time. Check that it is running and that the network "
     u"reaches it.",
     u"Le serveur « %1 » n'a pas répondu à temps. Vérifiez qu'il fonctionne et que le réseau "
     u"l'atteint.",
     u"O servidor '%1' não respondeu a tempo. Verifique que está a funcionar e que a rede "
     u"chega até ele.",
     u"El servidor «%1» no respondió a tiempo. Compruebe que está en marcha y que la red llega "
     u"hasta él."},
    {u"The server '%1' cannot be reached. Check that it is running, its address, and that the "
     u"network reaches it.",
     u"Le serveur « %1 » est injoignable. Vérifiez qu'il fonctionne, son adresse, et que le "
     u"réseau l'atteint.",
     u"Não é possível chegar ao servidor '%1'. Verifique que está a funcionar, o endereço, e que "
     u"a rede chega até ele.",
     u"No se puede llegar al servidor «%1». Compruebe que está en marcha, su dirección, y que la "
     u"red llega hasta él."},
    {u"The database '%1' holds a catalogue already; it was left as it is.",
     u"La base « %1 » contient déjà un catalogue ; elle a été laissée telle quelle.",
     u"A base de dados '%1' já contém um catálogo; ficou como estava.",
     u"La base de datos «%1» ya contiene un catálogo; se dejó como estaba."},
    {u"The database '%1' holds a catalogue of %2 item(s) already; nothing was copied into it.",
     u"La base « %1 » contient déjà un catalogue de %2 article(s) ; rien n'y a été copié.",
     u"A base de dados '%1' já contém um catálogo de %2 item(ns); nada foi copiado para ela.",
     u"La base de datos «%1» ya contiene un catálogo de %2 artículo(s); no se copió nada en ella."},
    {u"The database '%1' holds a table '%2' of another program; nothing was copied into it.",
     u"La base « %1 » contient une table « %2 » d'un autre programme ; rien n'y a été copié.",
     u"A base de dados '%1' contém uma tabela '%2' de outro programa; nada foi copiado para ela.",
     u"La base de datos «%1» contiene una tabla «%2» de otro programa; no se copió nada en ella."},
    {u"The database '%1' holds no catalogue.", u"La base « %1 » ne contient aucun catalogue.",
     u"A base de dados '%1' não contém nenhum catálogo.",
     u"La base de datos «%1» no contiene ningún catálogo."},
    {u"%1 is damaged: a part of it claims more bytes than the picture has.",
     u"%1 est endommagé : une de ses parties annonce plus d'octets que l'image n'en a.",
     u"%1 está danificado: uma parte anuncia mais bytes do que a imagem tem.",
     u"%1 está dañado: una de sus partes anuncia más bytes de los que tiene la imagen."},
    {u"the server cannot be reached (%1)", u"le serveur est injoignable (%1)",
     u"o servidor não está acessível (%1)", u"no se puede contactar con el servidor (%1)"},
    {u"the connection to the server was lost before it answered (%1); whether the request was "
     u"carried out is not known",
     u"la connexion au serveur a été perdue avant sa réponse (%1) ; on ne sait pas si la demande "
     u"a été exécutée",
     u"a ligação ao servidor perdeu-se antes da resposta (%1); não se sabe se o pedido foi "
     u"cumprido",
     u"se perdió la conexión con el servidor antes de su respuesta (%1); no se sabe si la "
     u"petición se llevó a cabo"},
    {u"its items are not in the order of their keys",
     u"ses articles ne sont pas dans l'ordre de leurs clés",
     u"os seus itens não estão pela ordem das suas chaves",
     u"sus artículos no están en el orden de sus claves"},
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
    {u"%1 is not a picture this program can read (%2).",
     u"%1 n'est pas une image que ce programme sait lire (%2).",
     u"%1 não é uma imagem que este programa consiga ler (%2).",
     u"%1 no es una imagen que este programa pueda leer (%2)."},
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
    {u"The picture could not be written as %1: %2", u"L'image n'a pas pu être écrite en %1 : %2",
     u"Não foi possível escrever a imagem como %1: %2",
     u"No se pudo escribir la imagen como %1: %2"},
    {u"The picture", u"L'image", u"A imagem", u"La imagen"},
    {u"The picture on the clipboard", u"L'image du presse-papiers",
     u"A imagem da área de transferência", u"La imagen del portapapeles"},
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
    {u"Cannot add field '%1' to an open data set.",
     u"Impossible d'ajouter le champ « %1 » à un ensemble de données ouvert.",
     u"Não é possível acrescentar o campo '%1' a um conjunto de dados aberto.",
     u"No se puede añadir el campo «%1» a un conjunto de datos abierto."},
    {u"Duplicate field name '%1'.", u"Nom de champ en double : « %1 ».",
     u"Nome de campo repetido: '%1'.", u"Nombre de campo repetido: «%1»."},
    {u"Field '%1' not found.", u"Champ « %1 » introuvable.", u"O campo '%1' não existe.",
     u"No se encuentra el campo «%1»."},
    {u"%1 values given for the %2 fields '%3'.", u"%1 valeurs données pour les %2 champs « %3 ».",
     u"%1 valores dados para os %2 campos '%3'.", u"%1 valores dados para los %2 campos «%3»."},
    {u"Cannot perform this operation on a closed data set.",
     u"Impossible d'effectuer cette opération sur un ensemble de données fermé.",
     u"Não é possível fazer esta operação num conjunto de dados fechado.",
     u"No se puede realizar esta operación en un conjunto de datos cerrado."},
    {u"%1 key values given for %2 key fields.", u"%1 valeurs de clé données pour %2 champs de clé.",
     u"%1 valores de chave dados para %2 campos de chave.",
     u"%1 valores de clave dados para %2 campos de clave."},
    {u"Record not found.", u"Enregistrement introuvable.", u"Registo não encontrado.",
     u"Registro no encontrado."},
    {u"Cannot modify a read-only data set.",
     u"Impossible de modifier un ensemble de données en lecture seule.",
     u"Não é possível alterar um conjunto de dados só de leitura.",
     u"No se puede modificar un conjunto de datos de solo lectura."},
    {u"Data set not in edit or insert mode.",
     u"L'ensemble de données n'est pas en mode modification ou insertion.",
     u"O conjunto de dados não está em modo de edição ou de inserção.",
     u"El conjunto de datos no está en modo de edición o inserción."},
    {u"Cannot perform this operation on an empty data set.",
     u"Impossible d'effectuer cette opération sur un ensemble de données vide.",
     u"Não é possível fazer esta operação num conjunto de dados vazio.",
     u"No se puede realizar esta operación en un conjunto de datos vacío."},
    {u"Field '%1' cannot be modified.", u"Le champ « %1 » ne peut pas être modifié.",
     u"O campo '%1' não pode ser alterado.", u"El campo «%1» no se puede modificar."},
    {u"The connection names no catalogue file (Data Source).",
     u"La connexion ne nomme aucun fichier de catalogue (Data Source).",
     u"A ligação não indica nenhum ficheiro de catálogo (Data Source).",
     u"La conexión no indica ningún archivo de catálogo (Data Source)."},
    {u"Cannot change the connection of an open data set.",
     u"Impossible de changer la connexion d'un ensemble de données ouvert.",
     u"Não é possível mudar a ligação de um conjunto de dados aberto.",
     u"No se puede cambiar la conexión de un conjunto de datos abierto."},
    {u"Cannot change the lock type of an open data set.",
     u"Impossible de changer le type de verrouillage d'un ensemble de données ouvert.",
     u"Não é possível mudar o tipo de bloqueio de um conjunto de dados aberto.",
     u"No se puede cambiar el tipo de bloqueo de un conjunto de datos abierto."},
    {u"Sort order '%1' is not supported: records are ordered by their key field.",
     u"L'ordre de tri « %1 » n'est pas pris en charge : les enregistrements sont "
     u"classés par leur champ de clé.",
     u"A ordenação '%1' não é suportada: os registos são ordenados pelo seu campo de "
     u"chave.",
     u"El orden «%1» no se admite: los registros se ordenan por su campo de clave."},
    {u"Cannot clone into an open data set.",
     u"Impossible de cloner dans un ensemble de données ouvert.",
     u"Não é possível clonar para um conjunto de dados aberto.",
     u"No se puede clonar en un conjunto de datos abierto."},
    {u"Cannot clone a closed data set.", u"Impossible de cloner un ensemble de données fermé.",
     u"Não é possível clonar um conjunto de dados fechado.",
     u"No se puede clonar un conjunto de datos cerrado."},
    {u"The data set has no connection.", u"L'ensemble de données n'a pas de connexion.",
     u"O conjunto de dados não tem ligação.", u"El conjunto de datos no tiene conexión."},
    {u"The data set names no table.", u"L'ensemble de données ne nomme aucune table.",
     u"O conjunto de dados não indica nenhuma tabela.",
     u"El conjunto de datos no indica ninguna tabla."},
    {u"The catalogue '%1' holds no table '%2': it is not a catalogue of this program, "
     u"or it is damaged.",
     u"Le catalogue « %1 » n'a pas de table « %2 » : ce n'est pas un catalogue de ce "
     u"programme, ou il est endommagé.",
     u"O catálogo '%1' não tem a tabela '%2': não é um catálogo deste programa, ou "
     u"está danificado.",
     u"El catálogo «%1» no tiene la tabla «%2»: no es un catálogo de este programa, o "
     u"está dañado."},
    {u"The table '%2' of the catalogue '%1' has no field '%3': it is not a catalogue "
     u"of this program, or it is damaged.",
     u"La table « %2 » du catalogue « %1 » n'a pas de champ « %3 » : ce n'est pas un "
     u"catalogue de ce programme, ou il est endommagé.",
     u"A tabela '%2' do catálogo '%1' não tem o campo '%3': não é um catálogo deste "
     u"programa, ou está danificado.",
     u"La tabla «%2» del catálogo «%1» no tiene el campo «%3»: no es un catálogo de "
     u"este programa, o está dañado."},
    {u"Filter '%1' cannot be used: there is no field '%2'.",
     u"Le filtre « %1 » ne peut pas être utilisé : il n'y a pas de champ « %2 ».",
     u"O filtro '%1' não pode ser usado: não existe o campo '%2'.",
     u"El filtro «%1» no se puede usar: no existe el campo «%2»."},
    {u"Filter '%1' cannot be used: %2", u"Le filtre « %1 » ne peut pas être utilisé : %2",
     u"O filtro '%1' não pode ser usado: %2", u"El filtro «%1» no se puede usar: %2"},
    {u"Filter '%1' cannot be used: %2.", u"Le filtre « %1 » ne peut pas être utilisé : %2.",
     u"O filtro '%1' não pode ser usado: %2.", u"El filtro «%1» no se puede usar: %2."},
    {u"Cannot change the table of an open data set.",
     u"Impossible de changer la table d'un ensemble de données ouvert.",
     u"Não é possível mudar a tabela de um conjunto de dados aberto.",
     u"No se puede cambiar la tabla de un conjunto de datos abierto."},
    {u"Could not convert variant of type (Null) into type (Boolean)",
     u"Impossible de convertir une valeur vide (Null) en booléen",
     u"Não foi possível converter um valor vazio (Null) em booleano",
     u"No se pudo convertir un valor vacío (Null) en booleano"},
    {u"Could not convert variant '%1' into type (Boolean)",
     u"Impossible de convertir la valeur « %1 » en booléen",
     u"Não foi possível converter o valor '%1' em booleano",
     u"No se pudo convertir el valor «%1» en booleano"},
    {u"Could not convert variant '%1' into a number",
     u"Impossible de convertir la valeur « %1 » en nombre",
     u"Não foi possível converter o valor '%1' num número",
     u"No se pudo convertir el valor «%1» en un número"},
    {u"unexpected '%1'", u"« %1 » inattendu", u"'%1' inesperado", u"«%1» inesperado"},
    {u"no condition", u"aucune condition", u"nenhuma condição", u"ninguna condición"},
    {u"a condition is missing at the end", u"il manque une condition à la fin",
     u"falta uma condição no fim", u"falta una condición al final"},
    {u"a ')' is missing", u"il manque une « ) »", u"falta um ')'", u"falta un «)»"},
    {u"'=' expected after '%1'", u"« = » attendu après « %1 »", u"'=' esperado depois de '%1'",
     u"se esperaba «=» después de «%1»"},
    {u"a ']' is missing", u"il manque un « ] »", u"falta um ']'", u"falta un «]»"},
    {u"a field name is missing", u"il manque un nom de champ", u"falta um nome de campo",
     u"falta un nombre de campo"},
    {u"a closing quote is missing", u"il manque un guillemet fermant", u"falta uma aspa de fecho",
     u"falta una comilla de cierre"},
    {u"The Access file reader (%1) could not be started: %2.",
     u"Le lecteur de fichiers Access (%1) n'a pas pu être lancé : %2.",
     u"Não foi possível iniciar o leitor de ficheiros Access (%1): %2.",
     u"No se pudo iniciar el lector de archivos Access (%1): %2."},
    {u"'%1' could not be read within %2 seconds: the file is damaged, or far larger "
     u"than a catalogue.",
     u"« %1 » n'a pas pu être lu en %2 secondes : le fichier est endommagé, ou bien "
     u"plus grand qu'un catalogue.",
     u"Não foi possível ler '%1' em %2 segundos: o ficheiro está danificado, ou é "
     u"muito maior do que um catálogo.",
     u"No se pudo leer «%1» en %2 segundos: el archivo está dañado, o es mucho mayor "
     u"que un catálogo."},
    {u"Reading '%1' failed: the reader stopped (the file is damaged, or it needed "
     u"more memory than allowed).",
     u"La lecture de « %1 » a échoué : le lecteur s'est arrêté (le fichier est "
     u"endommagé, ou il demandait plus de mémoire que permis).",
     u"A leitura de '%1' falhou: o leitor parou (o ficheiro está danificado, ou "
     u"precisou de mais memória do que a permitida).",
     u"La lectura de «%1» falló: el lector se detuvo (el archivo está dañado, o "
     u"necesitó más memoria de la permitida)."},
    {u"The Access file reader gave no usable answer.",
     u"Le lecteur de fichiers Access n'a donné aucune réponse utilisable.",
     u"O leitor de ficheiros Access não deu nenhuma resposta utilizável.",
     u"El lector de archivos Access no dio ninguna respuesta utilizable."},
    {u"The Access file reader's answer is cut short.",
     u"La réponse du lecteur de fichiers Access est incomplète.",
     u"A resposta do leitor de ficheiros Access está incompleta.",
     u"La respuesta del lector de archivos Access está incompleta."},
    {u"its picture is wrapped in a form that holds no bitmap",
     u"son image est enveloppée dans une forme qui ne contient aucun bitmap",
     u"a sua imagem está envolvida numa forma que não contém nenhum mapa de bits",
     u"su imagen está envuelta en una forma que no contiene ningún mapa de bits"},
    {u"its picture is not a bitmap", u"son image n'est pas un bitmap",
     u"a sua imagem não é um mapa de bits", u"su imagen no es un mapa de bits"},
    {u"The table 'Processing' lacks the field PK, NODE or NOME: it is not a catalogue "
     u"of the older version.",
     u"Il manque à la table « Processing » le champ PK, NODE ou NOME : ce n'est pas "
     u"un catalogue de l'ancienne version.",
     u"Falta à tabela 'Processing' o campo PK, NODE ou NOME: não é um catálogo da "
     u"versão antiga.",
     u"A la tabla «Processing» le falta el campo PK, NODE o NOME: no es un catálogo "
     u"de la versión antigua."},
    {u"item key %1 is missing, repeated or out of range",
     u"la clé d'article %1 manque, est répétée ou hors limites",
     u"a chave de item %1 falta, está repetida ou fora dos limites",
     u"la clave de elemento %1 falta, está repetida o fuera de rango"},
    {u"item %1: its parent key %2 does not fit (at most 32767)",
     u"article %1 : sa clé parente %2 ne tient pas (32767 au plus)",
     u"item %1: a sua chave de pai %2 não cabe (no máximo 32767)",
     u"elemento %1: su clave padre %2 no cabe (como máximo 32767)"},
    {u"The catalogue cannot be carried over as it is:\r%1",
     u"Le catalogue ne peut pas être repris tel quel :\r%1",
     u"O catálogo não pode ser convertido tal como está:\r%1",
     u"El catálogo no se puede convertir tal como está:\r%1"},
    {u"item %1: its name was %2 characters long and was cut to %3 (\"%4\")",
     u"article %1 : son nom avait %2 caractères et a été coupé à %3 (« %4 »)",
     u"item %1: o seu nome tinha %2 caracteres e foi cortado para %3 (\"%4\")",
     u"elemento %1: su nombre tenía %2 caracteres y se cortó a %3 («%4»)"},
    {u"item %1 (\"%2\"): %3; it was carried over without it",
     u"article %1 (« %2 ») : %3 ; il a été repris sans elle",
     u"item %1 (\"%2\"): %3; foi convertido sem ela",
     u"elemento %1 («%2»): %3; se convirtió sin ella"},
    {u"'%1' is open in another program: close it there, then repair.",
     u"« %1 » est ouvert dans un autre programme : fermez-le là-bas, puis réparez.",
     u"'%1' está aberto noutro programa: feche-o lá e depois repare.",
     u"«%1» está abierto en otro programa: ciérrelo allí y luego repare."},
    {u"'%1' is damaged below the tree (the database itself); a repair of the tree "
     u"cannot mend that: restore a backup copy.",
     u"« %1 » est endommagé sous l'arbre (la base elle-même) ; une réparation de "
     u"l'arbre ne peut pas y remédier : restaurez une copie de sauvegarde.",
     u"'%1' está danificado abaixo da árvore (a própria base de dados); uma reparação "
     u"da árvore não pode resolver isso: reponha uma cópia de segurança.",
     u"«%1» está dañado por debajo del árbol (la propia base de datos); una "
     u"reparación del árbol no puede arreglarlo: restaure una copia de seguridad."},
    {u"'%1' could not be repaired: %2", u"« %1 » n'a pas pu être réparé : %2",
     u"Não foi possível reparar '%1': %2", u"No se pudo reparar «%1»: %2"},
    {u"'%1' exists already; it was left as it is.",
     u"« %1 » existe déjà ; il a été laissé tel quel.", u"'%1' já existe; foi deixado como estava.",
     u"«%1» ya existe; se dejó como estaba."},
    {u"Cannot create '%1': %2", u"Impossible de créer « %1 » : %2",
     u"Não é possível criar '%1': %2", u"No se puede crear «%1»: %2"},
    {u"The name '%1' is longer than %2 characters.", u"Le nom « %1 » dépasse %2 caractères.",
     u"O nome '%1' tem mais de %2 caracteres.", u"El nombre «%1» tiene más de %2 caracteres."},
    {u"Importing the items...", u"Importation des éléments...", u"A importar os itens...",
     u"Importando los elementos..."},
    {u"Exporting the items...", u"Exportation des éléments...", u"A exportar os itens...",
     u"Exportando los elementos..."},
    {u"Printing the items...", u"Impression des éléments...", u"A imprimir os itens...",
     u"Imprimiendo los elementos..."},
    {u"the folder cannot be made", u"le dossier ne peut pas être créé",
     u"não é possível criar a pasta", u"no se puede crear la carpeta"},
    {u"the file cannot be replaced", u"le fichier ne peut pas être remplacé",
     u"não é possível substituir o ficheiro", u"no se puede reemplazar el archivo"},
    {u"A temporary file for this work could not be written: %1",
     u"Un fichier temporaire pour ce travail n'a pas pu être écrit : %1",
     u"Não foi possível escrever um ficheiro temporário para este trabalho: %1",
     u"No se pudo escribir un archivo temporal para este trabajo: %1"},
    {u"Cannot write '%1': %2", u"Impossible d'écrire « %1 » : %2",
     u"Não é possível escrever '%1': %2", u"No se puede escribir «%1»: %2"},
    {u"Cannot create '%1': the file could not be put in place.",
     u"Impossible de créer « %1 » : le fichier n'a pas pu être mis en place.",
     u"Não é possível criar '%1': o ficheiro não pôde ser posto no lugar.",
     u"No se puede crear «%1»: el archivo no se pudo poner en su sitio."},
    {u"'%1' is a database of another program, not a catalogue.",
     u"« %1 » est une base d'un autre programme, pas un catalogue.",
     u"'%1' é uma base de dados de outro programa, não um catálogo.",
     u"«%1» es una base de datos de otro programa, no un catálogo."},
    {u"'%1' could not be renamed to '%2'.", u"« %1 » n'a pas pu être renommé en « %2 ».",
     u"Não foi possível mudar o nome de '%1' para '%2'.",
     u"No se pudo cambiar el nombre de «%1» a «%2»."},
    {u"The converted catalogue could not be put in place of '%1'.",
     u"Le catalogue converti n'a pas pu remplacer « %1 ».",
     u"Não foi possível pôr o catálogo convertido no lugar de '%1'.",
     u"No se pudo poner el catálogo convertido en lugar de «%1»."},
    {u"\r\rThis program will close. Give the folder another name, or start the program with the "
     u"path of a catalogue.",
     u"\r\rCe programme va se fermer. Donnez un autre nom au dossier, ou lancez le programme avec "
     u"le chemin d'un catalogue.",
     u"\r\rEste programa vai fechar. Dê outro nome à pasta, ou inicie o programa com o caminho "
     u"de um catálogo.",
     u"\r\rEste programa se cerrará. Dé otro nombre a la carpeta, o inicie el programa con la "
     u"ruta de un catálogo."},
    {u"\r\rLooked for: %1\rTo make one: pelidor-db sample \"%1\" (a sample catalogue) or "
     u"pelidor-db create \"%1\" (an empty one); or start the program with the path of a "
     u"catalogue.",
     u"\r\rCherché ici : %1\rPour en créer un : pelidor-db sample \"%1\" (un catalogue "
     u"d'exemple) ou pelidor-db create \"%1\" (un catalogue vide) ; ou lancez le programme "
     u"avec le chemin d'un catalogue.",
     u"\r\rProcurado em: %1\rPara criar um: pelidor-db sample \"%1\" (um catálogo de "
     u"exemplo) ou pelidor-db create \"%1\" (um catálogo vazio); ou inicie o programa com o "
     u"caminho de um catálogo.",
     u"\r\rBuscado en: %1\rPara crear uno: pelidor-db sample \"%1\" (un catálogo de "
     u"ejemplo) o pelidor-db create \"%1\" (un catálogo vacío); o inicie el programa con la "
     u"ruta de un catálogo."},
    {u"The folder '%1' cannot be made.", u"Le dossier « %1 » ne peut pas être créé.",
     u"Não é possível criar a pasta '%1'.", u"No se puede crear la carpeta «%1»."},
    {u"The catalogue '%1' is damaged (%2). Its backup copy of today was kept apart as '%3'; the "
     u"sound copies in '%4' were all kept. Restore one of them.",
     u"Le catalogue « %1 » est endommagé (%2). Sa copie de sauvegarde du jour a été mise à part "
     u"sous « %3 » ; les copies saines de « %4 » ont toutes été gardées. Restaurez l'une "
     u"d'elles.",
     u"O catálogo '%1' está danificado (%2). A sua cópia de segurança de hoje foi posta à parte "
     u"como '%3'; as cópias sãs em '%4' foram todas mantidas. Reponha uma delas.",
     u"El catálogo «%1» está dañado (%2). Su copia de seguridad de hoy se apartó como «%3»; las "
     u"copias sanas de «%4» se conservaron todas. Restaure una de ellas."},
    {u"The backup copy '%1' could not be written: %2",
     u"La copie de sauvegarde « %1 » n'a pas pu être écrite : %2",
     u"Não foi possível escrever a cópia de segurança '%1': %2",
     u"No se pudo escribir la copia de seguridad «%1»: %2"},
    {u"No item has the key %1.", u"Aucun article n'a la clé %1.", u"Nenhum item tem a chave %1.",
     u"Ningún elemento tiene la clave %1."},
    {u"The export could not be written: %1", u"L'exportation n'a pas pu être écrite : %1",
     u"Não foi possível escrever a exportação: %1", u"No se pudo escribir la exportación: %1"},
    {u"The catalogue changed while it was read.", u"Le catalogue a changé pendant sa lecture.",
     u"O catálogo mudou enquanto era lido.", u"El catálogo cambió mientras se leía."},
    {u"The catalogue '%1' cannot be read: %2", u"Le catalogue « %1 » ne peut pas être lu : %2",
     u"Não é possível ler o catálogo '%1': %2", u"No se puede leer el catálogo «%1»: %2"},
    {u"The file '%1' cannot be read: %2", u"Le fichier « %1 » ne peut pas être lu : %2",
     u"Não é possível ler o ficheiro '%1': %2", u"No se puede leer el archivo «%1»: %2"},
    {u"'%1' is not a list of items: its first row names no column \"Name\" (read as fields "
     u"separated by %2). The first row names the columns: Name, and Description, Key and "
     u"Parent, or Path.",
     u"« %1 » n'est pas une liste d'articles : sa première ligne ne nomme aucune colonne « Name » "
     u"(lue comme des champs séparés par des %2). La première ligne nomme les colonnes : Name, "
     u"et Description, Key et Parent, ou Path.",
     u"'%1' não é uma lista de itens: a sua primeira linha não indica nenhuma coluna \"Name\" "
     u"(lida como campos separados por %2). A primeira linha indica as colunas: Name, e "
     u"Description, Key e Parent, ou Path.",
     u"«%1» no es una lista de elementos: su primera fila no indica ninguna columna «Name» "
     u"(leída como campos separados por %2). La primera fila indica las columnas: Name, y "
     u"Description, Key y Parent, o Path."},
    {u"semicolons", u"points-virgules", u"pontos e vírgulas", u"puntos y comas"},
    {u"tabs", u"tabulations", u"tabulações", u"tabuladores"},
    {u"commas", u"virgules", u"vírgulas", u"comas"},
    {u"The file is not in UTF-8: it was read as Windows-1252.",
     u"Le fichier n'est pas en UTF-8 : il a été lu comme Windows-1252.",
     u"O ficheiro não está em UTF-8: foi lido como Windows-1252.",
     u"El archivo no está en UTF-8: se leyó como Windows-1252."},
    {u"Its fields are separated by %1.", u"Ses champs sont séparés par des %1.",
     u"Os seus campos estão separados por %1.", u"Sus campos están separados por %1."},
    {u"'%1' cannot be read: the quote opened on line %2 is never closed, which would take every "
     u"row after it into one field.",
     u"« %1 » ne peut pas être lu : le guillemet ouvert à la ligne %2 n'est jamais fermé, ce qui "
     u"mettrait toutes les lignes suivantes dans un seul champ.",
     u"'%1' não pode ser lido: as aspas abertas na linha %2 nunca são fechadas, o que poria "
     u"todas as linhas seguintes num só campo.",
     u"«%1» no se puede leer: las comillas abiertas en la línea %2 nunca se cierran, lo que "
     u"pondría todas las filas siguientes en un solo campo."},
    {u"its key %1 is that of row %2", u"sa clé %1 est celle de la ligne %2",
     u"a sua chave %1 é a da linha %2", u"su clave %1 es la de la fila %2"},
    {u"%1 item(s) named in paths but missing were made.",
     u"%1 article(s) nommé(s) dans des chemins mais absent(s) ont été créé(s).",
     u"Foram criados %1 item(s) indicados em caminhos mas em falta.",
     u"Se crearon %1 elemento(s) nombrados en rutas pero ausentes."},
    {u"its parents go round in a cycle (rows %1)", u"ses parents tournent en rond (lignes %1)",
     u"os seus pais andam em círculo (linhas %1)", u"sus padres forman un ciclo (filas %1)"},
    {u"No row of '%1' could be taken; no catalogue was made.",
     u"Aucune ligne de « %1 » n'a pu être reprise ; aucun catalogue n'a été créé.",
     u"Nenhuma linha de '%1' pôde ser aceite; não foi criado nenhum catálogo.",
     u"No se pudo tomar ninguna fila de «%1»; no se creó ningún catálogo."},
    {u"row %1: %2", u"ligne %1 : %2", u"linha %1: %2", u"fila %1: %2"},
    {u"its parent is not in the file", u"son parent n'est pas dans le fichier",
     u"o seu pai não está no ficheiro", u"su padre no está en el archivo"},
    {u"its parent was refused", u"son parent a été refusé", u"o seu pai foi recusado",
     u"su padre fue rechazado"},
    {u"it would be deeper than %1 levels", u"il serait à plus de %1 niveaux",
     u"ficaria a mais de %1 níveis", u"quedaría a más de %1 niveles"},
    {u"it has no name", u"il n'a pas de nom", u"não tem nome", u"no tiene nombre"},
    {u"one of its fields is longer than %1 MB, more than an item holds",
     u"un de ses champs dépasse %1 Mo, plus qu'un élément ne contient",
     u"um dos seus campos tem mais de %1 MB, mais do que um item guarda",
     u"uno de sus campos ocupa más de %1 MB, más de lo que cabe en un elemento"},
    {u"its name is longer than %1 characters", u"son nom dépasse %1 caractères",
     u"o seu nome tem mais de %1 caracteres", u"su nombre tiene más de %1 caracteres"},
    {u"The catalogue '%1' is read-only: you can browse it, but changes cannot be saved until "
     u"the file and its folder can be written.",
     u"Le catalogue « %1 » est en lecture seule : vous pouvez le parcourir, mais les "
     u"modifications ne pourront être enregistrées que lorsque le fichier et son dossier "
     u"pourront être écrits.",
     u"O catálogo '%1' só permite leitura: pode percorrê-lo, mas as alterações só poderão ser "
     u"guardadas quando o ficheiro e a sua pasta puderem ser escritos.",
     u"El catálogo «%1» es de solo lectura: puede recorrerlo, pero los cambios no se podrán "
     u"guardar hasta que el archivo y su carpeta se puedan escribir."},
    {u"The catalogue '%1' is in a network folder. It is used there with SQLite's rollback "
     u"journal instead of its write-ahead log, which is not safe on a network; saving may be "
     u"slower.",
     u"Le catalogue « %1 » se trouve dans un dossier réseau. Il y est utilisé avec le journal "
     u"d'annulation de SQLite au lieu de son journal à écriture anticipée, qui n'est pas sûr sur "
     u"un réseau ; l'enregistrement peut être plus lent.",
     u"O catálogo '%1' está numa pasta de rede. É usado aí com o diário de reversão do SQLite em "
     u"vez do seu registo de escrita antecipada, que não é seguro numa rede; guardar pode ser "
     u"mais lento.",
     u"El catálogo «%1» está en una carpeta de red. Se usa allí con el diario de reversión de "
     u"SQLite en lugar de su registro de escritura anticipada, que no es seguro en una red; "
     u"guardar puede ser más lento."},
    {u" It was left as it is: check it with pelidor-db check, or open a copy from the backups "
     u"folder beside it.",
     u" Il a été laissé tel quel : vérifiez-le avec pelidor-db check, ou ouvrez une copie du "
     u"dossier backups à côté de lui.",
     u" Foi deixado como estava: verifique-o com pelidor-db check, ou abra uma cópia da pasta "
     u"backups ao lado dele.",
     u" Se dejó como estaba: compruébelo con pelidor-db check, o abra una copia de la carpeta "
     u"backups junto a él."},
    {u"[Only the first %1 of the %2 characters of this description are shown; it cannot be "
     u"edited here.]",
     u"[Seuls les %1 premiers des %2 caractères de cette description sont affichés ; elle ne "
     u"peut pas être modifiée ici.]",
     u"[Só são mostrados os primeiros %1 dos %2 caracteres desta descrição; não pode ser "
     u"alterada aqui.]",
     u"[Solo se muestran los primeros %1 de los %2 caracteres de esta descripción; no se puede "
     u"modificar aquí.]"},
    {u"The settings file '%1' is no file (a device or a pipe): it was not read, and "
     u"is kept as '%2'.",
     u"Le fichier de paramètres « %1 » n'est pas un fichier (un périphérique ou un tube) : il n'a "
     u"pas été lu et est conservé sous « %2 ».",
     u"O ficheiro de definições '%1' não é um ficheiro (um dispositivo ou um pipe): "
     u"não foi lido e fica guardado como '%2'.",
     u"El archivo de configuración «%1» no es un archivo (un dispositivo o una tubería): no se "
     u"leyó y se conserva como «%2»."},
    {u"The settings file '%1' is no file (a device or a pipe) and cannot be put aside; "
     u"it is neither read nor written.",
     u"Le fichier de paramètres « %1 » n'est pas un fichier (un périphérique ou un tube) et ne "
     u"peut pas être mis de côté ; il n'est ni lu ni écrit.",
     u"O ficheiro de definições '%1' não é um ficheiro (um dispositivo ou um pipe) e "
     u"não pode ser posto de parte; não é lido nem escrito.",
     u"El archivo de configuración «%1» no es un archivo (un dispositivo o una tubería) y no se "
     u"puede apartar; no se lee ni se escribe."},
    {u"The settings file '%1' is %2 MB, far more than settings take, and cannot be put aside; "
     u"it is not read.",
     u"Le fichier de paramètres « %1 » fait %2 Mo, bien plus que des paramètres, et ne peut pas "
     u"être mis de côté ; il n'est pas lu.",
     u"O ficheiro de definições '%1' tem %2 MB, muito mais do que as definições ocupam, e não "
     u"pode ser posto de parte; não é lido.",
     u"El archivo de configuración «%1» ocupa %2 MB, mucho más de lo que ocupa una "
     u"configuración, y no se puede apartar; no se lee."},
    {u"The settings file '%1' was %2 MB, far more than settings take: it was not read, and is "
     u"kept as '%3'.",
     u"Le fichier de paramètres « %1 » faisait %2 Mo, bien plus que des paramètres : il n'a pas "
     u"été lu et est conservé sous « %3 ».",
     u"O ficheiro de definições '%1' tinha %2 MB, muito mais do que as definições ocupam: não "
     u"foi lido e fica guardado como '%3'.",
     u"El archivo de configuración «%1» ocupaba %2 MB, mucho más de lo que ocupa una "
     u"configuración: no se leyó y se conserva como «%3»."},
    {u"The conversion of '%1' was stopped before it ended; it has now been finished. The "
     u"original Access file is kept beside it.",
     u"La conversion de « %1 » a été interrompue avant la fin ; elle est maintenant terminée. Le "
     u"fichier Access d'origine est conservé à côté.",
     u"A conversão de '%1' foi interrompida antes do fim; foi agora concluída. O ficheiro Access "
     u"original fica guardado ao lado.",
     u"La conversión de «%1» se detuvo antes de terminar; ya se ha completado. El archivo Access "
     u"original se conserva al lado."},
    {u"The reading of '%1' was cancelled.", u"La lecture de « %1 » a été annulée.",
     u"A leitura de '%1' foi cancelada.", u"La lectura de «%1» se canceló."},
    {u"'%1' gave far more data than a catalogue holds (over %2 MB); it was not read.",
     u"« %1 » a donné bien plus de données qu'un catalogue n'en contient (plus de %2 Mo) ; il n'a "
     u"pas été lu.",
     u"'%1' deu muito mais dados do que um catálogo contém (mais de %2 MB); não foi lido.",
     u"«%1» dio muchos más datos de los que contiene un catálogo (más de %2 MB); no se leyó."},
    {u"'%1' is up to date: a file needs no upgrade.",
     u"« %1 » est à jour : un fichier n'a besoin d'aucune mise à niveau.",
     u"'%1' está actualizado: um ficheiro não precisa de actualização.",
     u"«%1» está al día: un archivo no necesita actualización."},
    {u"The catalogue at '%1' is up to date.", u"Le catalogue sur « %1 » est à jour.",
     u"O catálogo em '%1' está actualizado.", u"El catálogo en «%1» está al día."},
    {u"The catalogue at '%1' was brought up to date: its server keeps the tree's rules and the "
     u"history of changes now.",
     u"Le catalogue sur « %1 » a été mis à niveau : son serveur fait désormais respecter les "
     u"règles de l'arbre et tient l'historique des modifications.",
     u"O catálogo em '%1' foi actualizado: o seu servidor mantém agora as regras da árvore e o "
     u"histórico das alterações.",
     u"El catálogo en «%1» se actualizó: su servidor mantiene ahora las reglas del árbol y el "
     u"historial de cambios."},
    {u"its server does not keep the tree's rules or the history of changes yet, so other "
     u"programs can break the tree unseen: pelidor-db upgrade ADDRESS adds them",
     u"son serveur ne fait pas encore respecter les règles de l'arbre ni ne tient l'historique "
     u"des modifications, et d'autres programmes peuvent l'abîmer sans trace : pelidor-db "
     u"upgrade ADRESSE les ajoute",
     u"o seu servidor ainda não mantém as regras da árvore nem o histórico das alterações, e "
     u"outros programas podem estragá-la sem rasto: pelidor-db upgrade ENDEREÇO acrescenta-os",
     u"su servidor aún no mantiene las reglas del árbol ni el historial de cambios, y otros "
     u"programas pueden estropearlo sin rastro: pelidor-db upgrade DIRECCIÓN los añade"},
    {u"%1 item(s) have a folded name that is not their name's (%2): the name search misses them",
     u"%1 élément(s) ont un nom replié qui n'est pas celui de leur nom (%2) : la recherche par "
     u"nom ne les trouve pas",
     u"%1 item(ns) têm um nome dobrado que não é o do seu nome (%2): a pesquisa por nome não os "
     u"encontra",
     u"%1 elemento(s) tienen un nombre plegado que no es el de su nombre (%2): la búsqueda por "
     u"nombre no los encuentra"},
    {u"The catalogue '%1' is kept on a server that does not yet keep the tree's rules or the "
     u"history of changes: another program writing to it can leave items out of the tree, and "
     u"nobody's changes are recorded. Its administrator brings it up to date with pelidor-db "
     u"upgrade.",
     u"Le catalogue « %1 » est sur un serveur qui ne fait pas encore respecter les règles de "
     u"l'arbre ni ne tient l'historique des modifications : un autre programme qui y écrit peut "
     u"laisser des éléments hors de l'arbre, et aucune modification n'est enregistrée. Son "
     u"administrateur le met à niveau avec pelidor-db upgrade.",
     u"O catálogo '%1' está num servidor que ainda não mantém as regras da árvore nem o "
     u"histórico das alterações: outro programa que lá escreva pode deixar itens fora da árvore, "
     u"e as alterações de ninguém ficam registadas. O seu administrador actualiza-o com "
     u"pelidor-db upgrade.",
     u"El catálogo «%1» está en un servidor que aún no mantiene las reglas del árbol ni el "
     u"historial de cambios: otro programa que escriba en él puede dejar elementos fuera del "
     u"árbol, y no se registran los cambios de nadie. Su administrador lo actualiza con "
     u"pelidor-db upgrade."},
    {u"Read-only: the catalogue's file or its folder cannot be written.",
     u"Lecture seule : le fichier du catalogue ou son dossier ne peut pas être écrit.",
     u"Só de leitura: o ficheiro do catálogo ou a sua pasta não podem ser escritos.",
     u"Solo lectura: no se puede escribir en el archivo del catálogo ni en su carpeta."},
    {u"Read-only: your role '%1' on the server may read this catalogue but not change it.",
     u"Lecture seule : votre rôle « %1 » sur le serveur peut lire ce catalogue mais pas le "
     u"modifier.",
     u"Só de leitura: o seu papel '%1' no servidor pode ler este catálogo, mas não alterá-lo.",
     u"Solo lectura: su rol «%1» en el servidor puede leer este catálogo pero no cambiarlo."},
    {u"Your role '%1' on the server may not read the catalogue '%2'. Ask its administrator for "
     u"the right: pelidor-db grant ADDRESS %1 --reader (or --editor, to change it too).",
     u"Votre rôle « %1 » sur le serveur ne peut pas lire le catalogue « %2 ». Demandez-en le "
     u"droit à son administrateur : pelidor-db grant ADRESSE %1 --reader (ou --editor, pour le "
     u"modifier aussi).",
     u"O seu papel '%1' no servidor não pode ler o catálogo '%2'. Peça esse direito ao seu "
     u"administrador: pelidor-db grant ENDEREÇO %1 --reader (ou --editor, para também o "
     u"alterar).",
     u"Su rol «%1» en el servidor no puede leer el catálogo «%2». Pida ese derecho a su "
     u"administrador: pelidor-db grant DIRECCIÓN %1 --reader (o --editor, para cambiarlo "
     u"también)."},
    {u"'%1' is a catalogue file: it has no roles. Who may read or change it is up to the "
     u"permissions of the file and its folder.",
     u"« %1 » est un fichier de catalogue : il n'a pas de rôles. Qui peut le lire ou le modifier "
     u"dépend des permissions du fichier et de son dossier.",
     u"'%1' é um ficheiro de catálogo: não tem papéis. Quem o pode ler ou alterar depende das "
     u"permissões do ficheiro e da sua pasta.",
     u"«%1» es un archivo de catálogo: no tiene roles. Quién puede leerlo o cambiarlo depende de "
     u"los permisos del archivo y de su carpeta."},
    {u"The server has no role '%1': make it first (CREATE ROLE ... LOGIN), then give it the "
     u"catalogue.",
     u"Le serveur n'a pas de rôle « %1 » : créez-le d'abord (CREATE ROLE ... LOGIN), puis "
     u"donnez-lui le catalogue.",
     u"O servidor não tem o papel '%1': crie-o primeiro (CREATE ROLE ... LOGIN) e depois dê-lhe "
     u"o catálogo.",
     u"El servidor no tiene el rol «%1»: créelo primero (CREATE ROLE ... LOGIN) y luego dele el "
     u"catálogo."},
    {u"%1: the role '%2' may now read and change the catalogue.",
     u"%1 : le rôle « %2 » peut maintenant lire et modifier le catalogue.",
     u"%1: o papel '%2' pode agora ler e alterar o catálogo.",
     u"%1: el rol «%2» ahora puede leer y cambiar el catálogo."},
    {u"%1: the role '%2' may now read the catalogue, and not change it.",
     u"%1 : le rôle « %2 » peut maintenant lire le catalogue, sans le modifier.",
     u"%1: o papel '%2' pode agora ler o catálogo, sem o alterar.",
     u"%1: el rol «%2» ahora puede leer el catálogo, sin cambiarlo."},
    {u"%1: the role '%2' may no longer use the catalogue.",
     u"%1 : le rôle « %2 » ne peut plus utiliser le catalogue.",
     u"%1: o papel '%2' já não pode usar o catálogo.",
     u"%1: el rol «%2» ya no puede usar el catálogo."},
    {u"Password", u"Mot de passe", u"Palavra-passe", u"Contraseña"},
    {u"The server did not accept that password.", u"Le serveur n'a pas accepté ce mot de passe.",
     u"O servidor não aceitou essa palavra-passe.", u"El servidor no aceptó esa contraseña."},
    {u"The password of the role '%1' on the server '%2':",
     u"Le mot de passe du rôle « %1 » sur le serveur « %2 » :",
     u"A palavra-passe do papel '%1' no servidor '%2':",
     u"La contraseña del rol «%1» en el servidor «%2»:"},
    {u"The address given to the program holds a password, which other users of this computer can "
     u"see among the running programs. Put it in ~/.pgpass or PGPASSWORD instead, or leave it "
     u"out and type it when the program asks.",
     u"L'adresse donnée au programme contient un mot de passe, que les autres utilisateurs de cet "
     u"ordinateur peuvent voir parmi les programmes en cours. Mettez-le plutôt dans ~/.pgpass ou "
     u"PGPASSWORD, ou omettez-le et tapez-le quand le programme le demande.",
     u"O endereço dado ao programa contém uma palavra-passe, que os outros utilizadores deste "
     u"computador podem ver entre os programas em execução. Ponha-a antes em ~/.pgpass ou "
     u"PGPASSWORD, ou omita-a e escreva-a quando o programa a pedir.",
     u"La dirección dada al programa contiene una contraseña, que los demás usuarios de este "
     u"ordenador pueden ver entre los programas en ejecución. Póngala mejor en ~/.pgpass o "
     u"PGPASSWORD, u omítala y escríbala cuando el programa la pida."},
    {u"This catalogue keeps no history of changes.",
     u"Ce catalogue ne tient pas d'historique des modifications.",
     u"Este catálogo não guarda o histórico das alterações.",
     u"Este catálogo no guarda el historial de cambios."},
    {u"Item %1 is in the catalogue already.", u"L'élément %1 est déjà dans le catalogue.",
     u"O item %1 já está no catálogo.", u"El elemento %1 ya está en el catálogo."},
    {u"The history holds no deletion of item %1.",
     u"L'historique ne contient aucune suppression de l'élément %1.",
     u"O histórico não tem nenhuma eliminação do item %1.",
     u"El historial no contiene ninguna eliminación del elemento %1."},
    {u"Item %1 cannot be put back: the item it stood under (%2) is not in the catalogue. Put that "
     u"one back first.",
     u"L'élément %1 ne peut pas être rétabli : l'élément sous lequel il se trouvait (%2) n'est pas "
     u"dans le catalogue. Rétablissez d'abord celui-ci.",
     u"O item %1 não pode ser reposto: o item debaixo do qual estava (%2) não está no catálogo. "
     u"Reponha primeiro esse.",
     u"El elemento %1 no se puede restablecer: el elemento bajo el que estaba (%2) no está en el "
     u"catálogo. Restablezca primero ese."},
    {u"Item %1 cannot be put back: its branch would stand deeper than %2 levels.",
     u"L'élément %1 ne peut pas être rétabli : sa branche descendrait au-delà de %2 niveaux.",
     u"O item %1 não pode ser reposto: o seu ramo ficaria abaixo de %2 níveis.",
     u"El elemento %1 no se puede restablecer: su rama quedaría por debajo de %2 niveles."},
    {u"Place in the tree", u"Place dans l'arbre", u"Lugar na árvore", u"Lugar en el árbol"},
    {u"Name", u"Nom", u"Nome", u"Nombre"},
    {u"Description", u"Description", u"Descrição", u"Descripción"},
    {u"Picture", u"Image", u"Imagem", u"Imagen"},
    {u"created", u"créé", u"criado", u"creado"},
    {u"deleted", u"supprimé", u"eliminado", u"eliminado"},
    {u"changed", u"modifié", u"alterado", u"cambiado"},
    {u"another program", u"un autre programme", u"outro programa", u"otro programa"},
    {u"a picture of %1 KB", u"une image de %1 Ko", u"uma imagem de %1 KB", u"una imagen de %1 KB"},
    {u"Item history...", u"Historique de l'élément...", u"Histórico do item...",
     u"Historial del elemento..."},
    {u"Dependents by name", u"Dépendants par nom", u"Dependentes por nome",
     u"Dependientes por nombre"},
    {u"Duplicate branch", u"Dupliquer la branche", u"Duplicar ramo", u"Duplicar rama"},
    {u"Labels...", u"Étiquettes...", u"Etiquetas...", u"Etiquetas..."},
    {u"The labels could not be drawn.", u"Les étiquettes n'ont pas pu être dessinées.",
     u"Não foi possível desenhar as etiquetas.", u"No se pudieron dibujar las etiquetas."},
    {u"The labels could not be written to '%1': %2",
     u"Les étiquettes n'ont pas pu être écrites dans « %1 » : %2",
     u"Não foi possível escrever as etiquetas em '%1': %2",
     u"No se pudieron escribir las etiquetas en «%1»: %2"},
    {u"'%1' is too long for a QR code.", u"« %1 » est trop long pour un code QR.",
     u"'%1' é longo demais para um código QR.", u"«%1» es demasiado largo para un código QR."},
    {u"Labels", u"Étiquettes", u"Etiquetas", u"Etiquetas"},
    {u"Labels of '%1' and the %2 item(s) below it, on A4 sheets of labels.",
     u"Étiquettes de « %1 » et des %2 élément(s) en dessous, sur des planches d'étiquettes A4.",
     u"Etiquetas de '%1' e dos %2 item(s) abaixo dele, em folhas de etiquetas A4.",
     u"Etiquetas de «%1» y de los %2 elemento(s) debajo, en hojas de etiquetas A4."},
    {u"3 by 8 (70 by 37 mm)", u"3 sur 8 (70 sur 37 mm)", u"3 por 8 (70 por 37 mm)",
     u"3 por 8 (70 por 37 mm)"},
    {u"3 by 7 (70 by 42 mm)", u"3 sur 7 (70 sur 42 mm)", u"3 por 7 (70 por 42 mm)",
     u"3 por 7 (70 por 42 mm)"},
    {u"2 by 7 (99 by 38 mm)", u"2 sur 7 (99 sur 38 mm)", u"2 por 7 (99 por 38 mm)",
     u"2 por 7 (99 por 38 mm)"},
    {u"Another grid", u"Une autre grille", u"Outra grelha", u"Otra cuadrícula"},
    {u"Sheet:", u"Planche :", u"Folha:", u"Hoja:"},
    {u"Columns:", u"Colonnes :", u"Colunas:", u"Columnas:"},
    {u"Rows:", u"Rangées :", u"Linhas:", u"Filas:"},
    {u"Top and bottom margins:", u"Marges en haut et en bas :", u"Margens de cima e de baixo:",
     u"Márgenes superior e inferior:"},
    {u"Side margins:", u"Marges latérales :", u"Margens laterais:", u"Márgenes laterales:"},
    {u"Save as PDF...", u"Enregistrer en PDF...", u"Guardar em PDF...", u"Guardar como PDF..."},
    {u"Print...", u"Imprimer...", u"Imprimir...", u"Imprimir..."},
    {u"PDF documents (*.pdf)", u"Documents PDF (*.pdf)", u"Documentos PDF (*.pdf)",
     u"Documentos PDF (*.pdf)"},
    {u"labels", u"etiquettes", u"etiquetas", u"etiquetas"},
    {u"%1 label(s) written to %2", u"%1 étiquette(s) écrite(s) dans %2",
     u"%1 etiqueta(s) escrita(s) em %2", u"%1 etiqueta(s) escrita(s) en %2"},
    {u"Labels of %1 by %2 mm are too small to hold a name and a code.",
     u"Des étiquettes de %1 sur %2 mm sont trop petites pour un nom et un code.",
     u"Etiquetas de %1 por %2 mm são pequenas demais para um nome e um código.",
     u"Etiquetas de %1 por %2 mm son demasiado pequeñas para un nombre y un código."},
    {u" (copy)", u" (copie)", u" (cópia)", u" (copia)"},
    {u"Move %s items into item \"%s\"?", u"Déplacer %s éléments dans l'élément « %s » ?",
     u"Mover %s itens para o item \"%s\"?", u"¿Mover %s elementos al elemento «%s»?"},
    {u"the move of %1 items", u"le déplacement de %1 éléments", u"a mudança de lugar de %1 itens",
     u"el traslado de %1 elementos"},
    {u"Delete these %1 items?", u"Supprimer ces %1 éléments ?", u"Eliminar estes %1 itens?",
     u"¿Eliminar estos %1 elementos?"},
    {u"These have dependents and are not deleted:",
     u"Ceux-ci ont des dépendants et ne sont pas supprimés :",
     u"Estes têm dependentes e não são eliminados:",
     u"Estos tienen dependientes y no se eliminan:"},
    {u"%1 labels, of the %2 items picked and the items below them, on A4 sheets of labels.",
     u"%1 étiquettes, des %2 éléments choisis et des éléments en dessous, sur des planches A4 "
     u"d'étiquettes.",
     u"%1 etiquetas, dos %2 itens escolhidos e dos itens abaixo deles, em folhas A4 de etiquetas.",
     u"%1 etiquetas, de los %2 elementos elegidos y de los elementos debajo de ellos, en hojas A4 "
     u"de etiquetas."},
    {u"Move to...", u"Déplacer vers...", u"Mover para...", u"Mover a..."},
    {u"Move to", u"Déplacer vers", u"Mover para", u"Mover a"},
    {u"Move %1 item(s) into the item chosen here.",
     u"Déplacer %1 élément(s) dans l'élément choisi ici.",
     u"Mover %1 item(ns) para o item escolhido aqui.",
     u"Mover %1 elemento(s) al elemento elegido aquí."},
    {u"Part of the &name:", u"Partie du &nom :", u"Parte do &nome:", u"Parte del &nombre:"},
    {u"The first %1 of %2: more of the name narrows the list.",
     u"Les %1 premiers sur %2 : davantage du nom réduit la liste.",
     u"Os primeiros %1 de %2: mais do nome estreita a lista.",
     u"Los primeros %1 de %2: más del nombre acota la lista."},
    {u"No item's name holds that.", u"Aucun nom d'élément ne contient cela.",
     u"Nenhum nome de item contém isso.", u"Ningún nombre de elemento contiene eso."},
    {u"&Tags:", u"&Mots-clés :", u"&Marcadores:", u"&Marcadores:"},
    {u"new tag", u"nouveau mot-clé", u"novo marcador", u"nuevo marcador"},
    {u"New tag", u"Nouveau mot-clé", u"Novo marcador", u"Nuevo marcador"},
    {u"Tags of the item", u"Mots-clés de l'élément", u"Marcadores do item",
     u"Marcadores del elemento"},
    {u"Delete removes the chosen tag.", u"Suppr retire le mot-clé choisi.",
     u"Delete retira o marcador escolhido.", u"Supr quita el marcador elegido."},
    {u"Remove tag", u"Retirer le mot-clé", u"Retirar marcador", u"Quitar marcador"},
    {u"Save the item first: its tags are kept with the saved item.",
     u"Enregistrez d'abord l'élément : ses mots-clés sont gardés avec l'élément enregistré.",
     u"Guarde primeiro o item: os marcadores ficam com o item guardado.",
     u"Guarde primero el elemento: sus marcadores se guardan con el elemento guardado."},
    {u"A tag is at most %1 characters long; '%2' is longer.",
     u"Un mot-clé a au plus %1 caractères ; « %2 » est plus long.",
     u"Um marcador tem no máximo %1 caracteres; '%2' é mais longo.",
     u"Un marcador tiene como máximo %1 caracteres; «%2» es más largo."},
    {u"Tags that begin with the text", u"Mots-clés qui commencent par le texte",
     u"Marcadores que começam pelo texto", u"Marcadores que empiezan por el texto"},
    {u"row %1: the tag '%2' was left out: it is longer than %3 characters",
     u"ligne %1 : le mot-clé « %2 » a été laissé de côté : il a plus de %3 caractères",
     u"linha %1: o marcador '%2' ficou de fora: tem mais de %3 caracteres",
     u"fila %1: el marcador «%2» se dejó fuera: tiene más de %3 caracteres"},
    {u"item %1: a tag was left out (empty, or longer than %2 characters)",
     u"élément %1 : un mot-clé a été laissé de côté (vide, ou de plus de %2 caractères)",
     u"item %1: um marcador ficou de fora (vazio, ou com mais de %2 caracteres)",
     u"elemento %1: un marcador se dejó fuera (vacío, o de más de %2 caracteres)"},
    {u"The tag filter is off: the current item does not carry the tags.",
     u"Le filtre par mots-clés est retiré : l'élément courant ne porte pas ces mots-clés.",
     u"O filtro de marcadores foi retirado: o item atual não tem esses marcadores.",
     u"El filtro de marcadores se quitó: el elemento actual no tiene esos marcadores."},
    {u"Filter by tags (Enter)", u"Filtrer par mots-clés (Entrée)",
     u"Filtrar por marcadores (Enter)", u"Filtrar por marcadores (Intro)"},
    {u"Filter by tags", u"Filtrer par mots-clés", u"Filtrar por marcadores",
     u"Filtrar por marcadores"},
    {u"Only the items that carry every tag typed, with the items above them; separate tags "
     u"with ';'. Empty: every item.",
     u"Seulement les éléments qui portent tous les mots-clés tapés, avec les éléments "
     u"au-dessus ; séparez les mots-clés par « ; ». Vide : tous les éléments.",
     u"Só os itens que têm todos os marcadores escritos, com os itens acima deles; separe os "
     u"marcadores com ';'. Vazio: todos os itens.",
     u"Solo los elementos que tienen todos los marcadores escritos, con los elementos por "
     u"encima; separe los marcadores con «;». Vacío: todos los elementos."},
    {u"No item carries every one of these tags: %1",
     u"Aucun élément ne porte tous ces mots-clés : %1",
     u"Nenhum item tem todos estes marcadores: %1",
     u"Ningún elemento tiene todos estos marcadores: %1"},
    {u"%1 item(s) carry the tags.", u"%1 élément(s) portent ces mots-clés.",
     u"%1 item(ns) têm estes marcadores.", u"%1 elemento(s) tienen estos marcadores."},
    {u"This catalogue has no table of tags yet, and it cannot be made with your rights: its "
     u"administrator gives you the catalogue again (pelidor-db grant ADDRESS ROLE --editor), "
     u"which makes it.",
     u"Ce catalogue n'a pas encore de table de mots-clés, et vos droits ne permettent pas de la "
     u"créer : son administrateur vous donne à nouveau le catalogue (pelidor-db grant ADDRESS "
     u"ROLE --editor), ce qui la crée.",
     u"Este catálogo ainda não tem tabela de marcadores, e os seus direitos não permitem criá-la: "
     u"o administrador volta a dar-lhe o catálogo (pelidor-db grant ADDRESS ROLE --editor), o que "
     u"a cria.",
     u"Este catálogo aún no tiene tabla de marcadores, y sus derechos no permiten crearla: su "
     u"administrador le vuelve a dar el catálogo (pelidor-db grant ADDRESS ROLE --editor), lo "
     u"que la crea."},
    {u"These stay where they are:", u"Ceux-ci restent où ils sont :", u"Estes ficam onde estão:",
     u"Estos se quedan donde están:"},
    {u"Deleted items...", u"Éléments supprimés...", u"Itens eliminados...",
     u"Elementos eliminados..."},
    {u"History of the item \"%1\"", u"Historique de l'élément « %1 »", u"Histórico do item \"%1\"",
     u"Historial del elemento «%1»"},
    {u"This catalogue keeps no history of changes yet: it starts once the catalogue can be written "
     u"(on a server, once its administrator runs pelidor-db upgrade).",
     u"Ce catalogue ne tient pas encore d'historique des modifications : il commence dès que le "
     u"catalogue peut être écrit (sur un serveur, dès que son administrateur lance pelidor-db "
     u"upgrade).",
     u"Este catálogo ainda não guarda o histórico das alterações: começa assim que o catálogo "
     u"puder ser escrito (num servidor, assim que o seu administrador executar pelidor-db "
     u"upgrade).",
     u"Este catálogo aún no guarda el historial de cambios: empieza en cuanto se pueda escribir en "
     u"el catálogo (en un servidor, en cuanto su administrador ejecute pelidor-db upgrade)."},
    {u"No change of this item is recorded.",
     u"Aucune modification de cet élément n'est enregistrée.",
     u"Não há nenhuma alteração deste item registada.",
     u"No hay ningún cambio de este elemento registrado."},
    {u"Changes of this item, the newest first. Choose one to put the value it replaced back as an "
     u"unsaved change.",
     u"Modifications de cet élément, les plus récentes d'abord. Choisissez-en une pour rétablir la "
     u"valeur qu'elle a remplacée, comme une modification non enregistrée.",
     u"Alterações deste item, as mais recentes primeiro. Escolha uma para repor o valor que ela "
     u"substituiu, como alteração por guardar.",
     u"Cambios de este elemento, los más recientes primero. Elija uno para restablecer el valor "
     u"que sustituyó, como cambio sin guardar."},
    {u"When", u"Quand", u"Quando", u"Cuándo"},
    {u"Who", u"Qui", u"Quem", u"Quién"},
    {u"What", u"Quoi", u"O quê", u"Qué"},
    {u"Field", u"Champ", u"Campo", u"Campo"},
    {u"Before", u"Avant", u"Antes", u"Antes"},
    {u"After", u"Après", u"Depois", u"Después"},
    {u"Put the value before back", u"Rétablir la valeur d'avant", u"Repor o valor anterior",
     u"Restablecer el valor anterior"},
    {u"Deleted items", u"Éléments supprimés", u"Itens eliminados", u"Elementos eliminados"},
    {u"No deleted item is recorded.", u"Aucun élément supprimé n'est enregistré.",
     u"Não há nenhum item eliminado registado.", u"No hay ningún elemento eliminado registrado."},
    {u"Items deleted and not put back, the newest first. One put back comes with the dependents "
     u"deleted with it, and is saved at once.",
     u"Éléments supprimés et non rétablis, les plus récents d'abord. Un élément rétabli revient "
     u"avec les dépendants supprimés avec lui, et il est enregistré aussitôt.",
     u"Itens eliminados e não repostos, os mais recentes primeiro. Um item reposto volta com os "
     u"dependentes eliminados com ele, e é guardado de imediato.",
     u"Elementos eliminados y no restablecidos, los más recientes primero. Un elemento "
     u"restablecido vuelve con los dependientes eliminados con él, y se guarda en el acto."},
    {u"Dependents", u"Dépendants", u"Dependentes", u"Dependientes"},
    {u"Put back", u"Rétablir", u"Repor", u"Restablecer"},
    {u"%1 item(s) put back.", u"%1 élément(s) rétabli(s).", u"%1 item(ns) reposto(s).",
     u"%1 elemento(s) restablecido(s)."},
    {u"Open a catalogue on a server...", u"Ouvrir un catalogue sur un serveur...",
     u"Abrir um catálogo num servidor...", u"Abrir un catálogo en un servidor..."},
    {u"The catalogue's address on its server, as postgresql://USER@HOST:PORT/DATABASE:",
     u"L'adresse du catalogue sur son serveur, sous la forme "
     u"postgresql://UTILISATEUR@HÔTE:PORT/BASE :",
     u"O endereço do catálogo no seu servidor, na forma "
     u"postgresql://UTILIZADOR@SERVIDOR:PORTA/BASE:",
     u"La dirección del catálogo en su servidor, con la forma "
     u"postgresql://USUARIO@SERVIDOR:PUERTO/BASE:"},
    {u"'%1' is not a server's address: it begins with postgresql:// or postgres://.",
     u"« %1 » n'est pas l'adresse d'un serveur : elle commence par postgresql:// ou postgres://.",
     u"'%1' não é o endereço de um servidor: começa por postgresql:// ou postgres://.",
     u"«%1» no es la dirección de un servidor: empieza por postgresql:// o postgres://."},
    {u"the trigger '%1'", u"le déclencheur « %1 »", u"o gatilho '%1'", u"el disparador «%1»"},
    {u"the view '%1'", u"la vue « %1 »", u"a vista '%1'", u"la vista «%1»"},
    {u"the index '%1'", u"l'index « %1 »", u"o índice '%1'", u"el índice «%1»"},
    {u"the table '%1'", u"la table « %1 »", u"a tabela '%1'", u"la tabla «%1»"},
    {u"'%1': %2 is the program's own but was changed; it cannot be taken out.",
     u"« %1 » : %2 appartient au programme mais a été modifié ; il ne peut pas être retiré.",
     u"'%1': %2 é do próprio programa mas foi alterado; não pode ser retirado.",
     u"«%1»: %2 es del propio programa pero fue modificado; no se puede quitar."},
    {u"The catalogue '%1' holds things this program did not make (%2), which could change your "
     u"items when you save; it is open read-only. 'pelidor-db repair' takes them out, keeping a "
     u"copy of the file as it is.",
     u"Le catalogue « %1 » contient des éléments que ce programme n'a pas créés (%2), qui "
     u"pourraient modifier vos articles à l'enregistrement ; il est ouvert en lecture seule. "
     u"« pelidor-db repair » les retire, en gardant une copie du fichier tel qu'il est.",
     u"O catálogo '%1' contém coisas que este programa não criou (%2), que poderiam alterar os "
     u"seus itens ao guardar; está aberto só para leitura. 'pelidor-db repair' retira-as, "
     u"guardando uma cópia do ficheiro tal como está.",
     u"El catálogo «%1» contiene cosas que este programa no creó (%2), que podrían cambiar sus "
     u"elementos al guardar; está abierto en solo lectura. «pelidor-db repair» las quita, "
     u"guardando una copia del archivo tal como está."},
    {u"Read-only: the catalogue holds things this program did not make.",
     u"Lecture seule : le catalogue contient des éléments que ce programme n'a pas créés.",
     u"Só leitura: o catálogo contém coisas que este programa não criou.",
     u"Solo lectura: el catálogo contiene cosas que este programa no creó."},
    {u"'%1' holds things this program did not make (%2); they are taken out only when you agree "
     u"to it.",
     u"« %1 » contient des éléments que ce programme n'a pas créés (%2) ; ils ne sont retirés "
     u"qu'avec votre accord.",
     u"'%1' contém coisas que este programa não criou (%2); só são retiradas com o seu acordo.",
     u"«%1» contiene cosas que este programa no creó (%2); solo se quitan con su acuerdo."},
    {u"The copy '%1' could not be written: %2", u"La copie « %1 » n'a pas pu être écrite : %2",
     u"Não foi possível escrever a cópia '%1': %2", u"No se pudo escribir la copia «%1»: %2"},
    {u"The copy '%1' could not be written (%2: %3); nothing was left under its name.",
     u"La copie « %1 » n'a pas pu être écrite (%2 : %3) ; rien n'a été laissé sous son nom.",
     u"Não foi possível escrever a cópia '%1' (%2: %3); nada ficou com o seu nome.",
     u"No se pudo escribir la copia «%1» (%2: %3); no quedó nada con su nombre."},
    {u"writing it to the disk", u"en l'écrivant sur le disque", u"ao escrevê-la no disco",
     u"al escribirla en el disco"},
    {u"giving it its name", u"en lui donnant son nom", u"ao dar-lhe o seu nome",
     u"al darle su nombre"},
    {u"writing its folder to the disk", u"en écrivant son dossier sur le disque",
     u"ao escrever a sua pasta no disco", u"al escribir su carpeta en el disco"},
    {u"copying failed", u"la copie a échoué", u"a cópia falhou", u"la copia falló"},
    {u"The mended catalogue could not be put in place of '%1'; the damaged file is as it was, "
     u"and its copy is in '%2'.",
     u"Le catalogue réparé n'a pas pu remplacer « %1 » ; le fichier endommagé est tel qu'il "
     u"était, et sa copie se trouve dans « %2 ».",
     u"Não foi possível pôr o catálogo reparado no lugar de '%1'; o ficheiro danificado está "
     u"como estava, e a sua cópia está em '%2'.",
     u"No se pudo poner el catálogo reparado en lugar de «%1»; el archivo dañado está como "
     u"estaba, y su copia está en «%2»."},
    {u"Mend it now? Its indexes are rebuilt if only they are damaged; else the items that can "
     u"still be read are carried into a new file. The damaged file is kept beside it first.",
     u"Le réparer maintenant ? Ses index sont reconstruits si eux seuls sont endommagés ; sinon "
     u"les articles encore lisibles sont reportés dans un nouveau fichier. Le fichier endommagé "
     u"est d'abord gardé à côté.",
     u"Repará-lo agora? Os seus índices são reconstruídos se só eles estiverem danificados; "
     u"senão os itens que ainda se podem ler passam para um ficheiro novo. O ficheiro danificado "
     u"é primeiro guardado ao lado.",
     u"¿Repararlo ahora? Sus índices se reconstruyen si solo ellos están dañados; si no, los "
     u"elementos que aún se pueden leer pasan a un archivo nuevo. El archivo dañado se guarda "
     u"antes a su lado."},
    {u"The catalogue's indexes were damaged and have been rebuilt; every item (%1) is kept. The "
     u"file as it was is in '%2'.",
     u"Les index du catalogue étaient endommagés et ont été reconstruits ; tous les articles "
     u"(%1) sont conservés. Le fichier tel qu'il était se trouve dans « %2 ».",
     u"Os índices do catálogo estavam danificados e foram reconstruídos; todos os itens (%1) "
     u"foram mantidos. O ficheiro como estava está em '%2'.",
     u"Los índices del catálogo estaban dañados y se han reconstruido; se conservan todos los "
     u"elementos (%1). El archivo tal como estaba está en «%2»."},
    {u"%1 item(s) were carried into a new catalogue file; %2 could not be read. The damaged file "
     u"is kept in '%3'.",
     u"%1 article(s) ont été reportés dans un nouveau fichier de catalogue ; %2 n'ont pas pu "
     u"être lus. Le fichier endommagé est gardé dans « %3 ».",
     u"%1 item(ns) passaram para um ficheiro de catálogo novo; %2 não se puderam ler. O ficheiro "
     u"danificado está guardado em '%3'.",
     u"%1 elemento(s) pasaron a un archivo de catálogo nuevo; %2 no se pudieron leer. El archivo "
     u"dañado se guarda en «%3»."},
    {u"and %1 more", u"et %1 de plus", u"e mais %1", u"y %1 más"},
    {u"The catalogue '%1' is damaged below the tree (%2); nothing has been written to it since "
     u"it was opened, and your changes are kept.",
     u"Le catalogue « %1 » est endommagé sous l'arbre (%2) ; rien n'y a été écrit depuis son "
     u"ouverture, et vos modifications sont conservées.",
     u"O catálogo '%1' está danificado abaixo da árvore (%2); nada foi escrito nele desde que foi "
     u"aberto, e as suas alterações estão mantidas.",
     u"El catálogo «%1» está dañado por debajo del árbol (%2); no se ha escrito nada en él desde "
     u"que se abrió, y sus cambios se conservan."},
    {u"a part of the file cannot be read", u"une partie du fichier ne peut pas être lue",
     u"uma parte do ficheiro não se consegue ler", u"una parte del archivo no se puede leer"},
    // the language's tag, for what a page or a document declares
    {u"en", u"fr", u"pt-PT", u"es"},
    {u"The catalogue could not be laid out on pages.",
     u"Le catalogue n'a pas pu être mis en pages.", u"Não foi possível paginar o catálogo.",
     u"No se pudo paginar el catálogo."},
    {u"%1 item(s) written to %2.", u"%1 élément(s) écrit(s) dans %2.",
     u"%1 item(s) escrito(s) em %2.", u"%1 elemento(s) escrito(s) en %2."},
    {u"The new catalogue for the imported items", u"Le nouveau catalogue des éléments importés",
     u"O novo catálogo dos itens importados", u"El nuevo catálogo de los elementos importados"},
    {u"There is no catalogue yet in %1. Make one there, or open a catalogue you have?",
     u"Il n'y a pas encore de catalogue dans %1. En créer un là, ou ouvrir un catalogue que "
     u"vous avez ?",
     u"Ainda não há nenhum catálogo em %1. Criar um aí, ou abrir um catálogo que já tem?",
     u"Todavía no hay ningún catálogo en %1. ¿Crear uno allí, o abrir un catálogo que ya tiene?"},
    {u"Make an empty catalogue", u"Créer un catalogue vide", u"Criar um catálogo vazio",
     u"Crear un catálogo vacío"},
    {u"Make the sample catalogue", u"Créer le catalogue d'exemple", u"Criar o catálogo de exemplo",
     u"Crear el catálogo de ejemplo"},
    {u"Open a catalogue...", u"Ouvrir un catalogue...", u"Abrir um catálogo...",
     u"Abrir un catálogo..."},
    {u"Catalogues (*.mdb *.db *.sqlite);;All files (*)",
     u"Catalogues (*.mdb *.db *.sqlite);;Tous les fichiers (*)",
     u"Catálogos (*.mdb *.db *.sqlite);;Todos os ficheiros (*)",
     u"Catálogos (*.mdb *.db *.sqlite);;Todos los archivos (*)"},
    {u"The folder %1 cannot be made.", u"Le dossier %1 ne peut pas être créé.",
     u"Não é possível criar a pasta %1.", u"No se puede crear la carpeta %1."},
    {u"The catalogue is empty: make its first item with '%1' (%2).",
     u"Le catalogue est vide : créez son premier élément avec « %1 » (%2).",
     u"O catálogo está vazio: crie o primeiro item com '%1' (%2).",
     u"El catálogo está vacío: cree su primer elemento con «%1» (%2)."},
    {u"Shows the current item's key (PK) and the key of the item above it (NODE)",
     u"Montre la clé de l'élément courant (PK) et celle de l'élément au-dessus (NODE)",
     u"Mostra a chave do item atual (PK) e a do item acima dele (NODE)",
     u"Muestra la clave del elemento actual (PK) y la del elemento superior (NODE)"},
    {u"Shows the number of the current item's node in the tree",
     u"Montre le numéro du nœud de l'élément courant dans l'arbre",
     u"Mostra o número do nó do item atual na árvore",
     u"Muestra el número del nodo del elemento actual en el árbol"},
    {u"picture of %1", u"image de %1", u"imagem de %1", u"imagen de %1"},
    {u"no picture", u"pas d'image", u"sem imagem", u"sin imagen"},
    {u"level %1 of %2", u"niveau %1 sur %2", u"nível %1 de %2", u"nivel %1 de %2"},
    {u"no dependents", u"sans dépendants", u"sem dependentes", u"sin dependientes"},
    {u"%1 dependent(s)", u"%1 dépendant(s)", u"%1 dependente(s)", u"%1 dependiente(s)"},
    {u"with dependents", u"avec des dépendants", u"com dependentes", u"con dependientes"},
    {u"The bookmarks could not be added to the PDF: %1",
     u"Les signets n'ont pas pu être ajoutés au PDF : %1",
     u"Não foi possível acrescentar os marcadores ao PDF: %1",
     u"No se pudieron añadir los marcadores al PDF: %1"},
    {u"The archive '%1' cannot be read: %2", u"L'archive « %1 » ne peut pas être lue : %2",
     u"O arquivo '%1' não pode ser lido: %2", u"El archivo «%1» no se puede leer: %2"},
    {u"%1 is too large", u"%1 est trop grand", u"%1 é demasiado grande", u"%1 es demasiado grande"},
    {u"it does not begin with the list of its items (%1)",
     u"elle ne commence pas par la liste de ses articles (%1)",
     u"não começa pela lista dos seus itens (%1)",
     u"no empieza por la lista de sus elementos (%1)"},
    {u"its list of items is not one this program wrote",
     u"sa liste d'articles n'a pas été écrite par ce programme",
     u"a sua lista de itens não foi escrita por este programa",
     u"su lista de elementos no la escribió este programa"},
    {u"its key is out of range (1 to %1)", u"sa clé est hors limites (1 à %1)",
     u"a sua chave está fora dos limites (1 a %1)", u"su clave está fuera de rango (1 a %1)"},
    {u"its key is another item's", u"sa clé est celle d'un autre article",
     u"a sua chave é a de outro item", u"su clave es la de otro elemento"},
    {u"its parent was refused or comes after it", u"son parent a été refusé ou vient après lui",
     u"o seu pai foi recusado ou vem depois dele", u"su padre fue rechazado o viene después"},
    {u"its level is not its place in the tree",
     u"son niveau ne correspond pas à sa place dans l'arbre",
     u"o seu nível não é o do seu lugar na árvore", u"su nivel no es el de su lugar en el árbol"},
    {u"item %1: %2", u"article %1 : %2", u"item %1: %2", u"elemento %1: %2"},
    {u"No item of '%1' could be taken; no catalogue was made.",
     u"Aucun article de « %1 » n'a pu être repris ; aucun catalogue n'a été créé.",
     u"Nenhum item de '%1' pôde ser aceite; não foi criado nenhum catálogo.",
     u"No se pudo tomar ningún elemento de «%1»; no se creó ningún catálogo."},
    {u"item %1: its picture is not in the archive",
     u"article %1 : son image n'est pas dans l'archive",
     u"item %1: a sua imagem não está no arquivo", u"elemento %1: su imagen no está en el archivo"},
    {u"A field needs a name.", u"Un champ a besoin d'un nom.", u"Um campo precisa de um nome.",
     u"Un campo necesita un nombre."},
    {u"A field's name has at most %1 characters; '%2' is longer.",
     u"Le nom d'un champ a au plus %1 caractères ; « %2 » est plus long.",
     u"O nome de um campo tem no máximo %1 caracteres; '%2' é mais longo.",
     u"El nombre de un campo tiene como máximo %1 caracteres; «%2» es más largo."},
    {u"Two fields are named '%1'.", u"Deux champs s'appellent « %1 ».",
     u"Há dois campos com o nome '%1'.", u"Dos campos se llaman «%1»."},
    {u"The field '%1' cannot take its new kind: %2 of its values would not be one, such as '%3'.",
     u"Le champ « %1 » ne peut pas prendre son nouveau type : %2 de ses valeurs n'en seraient pas, "
     u"comme « %3 ».",
     u"O campo '%1' não pode ter o novo tipo: %2 dos seus valores não o seriam, como '%3'.",
     u"El campo «%1» no puede tomar su nuevo tipo: %2 de sus valores no lo serían, como «%3»."},
    {u"'%1' holds at most %2 characters.", u"« %1 » contient au plus %2 caractères.",
     u"'%1' tem no máximo %2 caracteres.", u"«%1» contiene como máximo %2 caracteres."},
    {u"'%1' is not a whole number (%2 takes one, such as 12).",
     u"« %1 » n'est pas un nombre entier (%2 en demande un, comme 12).",
     u"'%1' não é um número inteiro (%2 pede um, como 12).",
     u"«%1» no es un número entero (%2 pide uno, como 12)."},
    {u"'%1' is not a number (%2 takes one, such as %3).",
     u"« %1 » n'est pas un nombre (%2 en demande un, comme %3).",
     u"'%1' não é um número (%2 pede um, como %3).",
     u"«%1» no es un número (%2 pide uno, como %3)."},
    {u"'%1' is not an amount with at most two decimals (%2 takes one, such as %3).",
     u"« %1 » n'est pas un montant d'au plus deux décimales (%2 en demande un, comme %3).",
     u"'%1' não é um valor com no máximo duas casas decimais (%2 pede um, como %3).",
     u"«%1» no es un importe con dos decimales como máximo (%2 pide uno, como %3)."},
    {u"'%1' is not a date (%2 takes one, such as %3).",
     u"« %1 » n'est pas une date (%2 en demande une, comme %3).",
     u"'%1' não é uma data (%2 pede uma, como %3).",
     u"«%1» no es una fecha (%2 pide una, como %3)."},
    {u"yes", u"oui", u"sim", u"sí"},
    {u"no", u"non", u"não", u"no"},
    {u"'%1' is neither yes nor no (%2 takes one of them).",
     u"« %1 » n'est ni oui ni non (%2 demande l'un des deux).",
     u"'%1' não é sim nem não (%2 pede um dos dois).",
     u"«%1» no es ni sí ni no (%2 pide uno de los dos)."},
    {u"'%1' is not a web or mail address (%2 takes one, such as https://example.com).",
     u"« %1 » n'est pas une adresse web ou de courriel (%2 en demande une, comme "
     u"https://example.com).",
     u"'%1' não é um endereço web ou de correio (%2 pede um, como https://example.com).",
     u"«%1» no es una dirección web o de correo (%2 pide una, como https://example.com)."},
    {u"Catalogue fields...", u"Champs du catalogue...", u"Campos do catálogo...",
     u"Campos del catálogo..."},
    {u"Catalogue fields", u"Champs du catalogue", u"Campos do catálogo", u"Campos del catálogo"},
    {u"Text", u"Texte", u"Texto", u"Texto"},
    {u"Whole number", u"Nombre entier", u"Número inteiro", u"Número entero"},
    {u"Decimal number", u"Nombre décimal", u"Número decimal", u"Número decimal"},
    {u"Money", u"Montant", u"Dinheiro", u"Dinero"},
    {u"Date", u"Date", u"Data", u"Fecha"},
    {u"Yes or no", u"Oui ou non", u"Sim ou não", u"Sí o no"},
    {u"Web link", u"Lien web", u"Ligação web", u"Enlace web"},
    {u"Save or cancel your changes first: the catalogue's fields are changed on their own.",
     u"Enregistrez ou annulez d'abord vos modifications : les champs du catalogue se modifient à "
     u"part.",
     u"Guarde ou cancele primeiro as suas alterações: os campos do catálogo são alterados à parte.",
     u"Guarde o cancele primero sus cambios: los campos del catálogo se cambian aparte."},
    {u"&Fields:", u"&Champs :", u"&Campos:", u"&Campos:"},
    {u"&New field", u"&Nouveau champ", u"&Novo campo", u"&Nuevo campo"},
    {u"&Remove", u"&Retirer", u"&Remover", u"&Quitar"},
    {u"&Up", u"&Monter", u"&Subir", u"&Subir"},
    {u"Do&wn", u"&Descendre", u"&Descer", u"&Bajar"},
    {u"N&ame:", u"N&om :", u"N&ome:", u"N&ombre:"},
    {u"&Kind:", u"&Type :", u"&Tipo:", u"&Tipo:"},
    {u"&Currency:", u"De&vise :", u"&Moeda:", u"&Moneda:"},
    {u"Un&it:", u"&Unité :", u"&Unidade:", u"&Unidad:"},
    {u"&Levels that show it:", u"Niveau&x qui l'affichent :", u"Níve&is que o mostram:",
     u"Nive&les que lo muestran:"},
    {u"New field", u"Nouveau champ", u"Novo campo", u"Nuevo campo"},
    {u"Take out the field '%1' with every item's value of it?",
     u"Retirer le champ « %1 » avec la valeur de chaque élément ?",
     u"Remover o campo '%1' com o valor de cada item?",
     u"¿Quitar el campo «%1» con el valor de cada elemento?"},
    {u"Columns left out, which no field of the catalogue takes: %1.",
     u"Colonnes laissées de côté, qu'aucun champ du catalogue ne prend : %1.",
     u"Colunas deixadas de fora, que nenhum campo do catálogo recebe: %1.",
     u"Columnas dejadas fuera, que ningún campo del catálogo recibe: %1."},
    {u"Column %1", u"Colonne %1", u"Coluna %1", u"Columna %1"},
    {u"row %1: a value was left out: %2", u"ligne %1 : une valeur a été laissée de côté : %2",
     u"linha %1: um valor ficou de fora: %2", u"fila %1: un valor quedó fuera: %2"},
    {u"Columns of the file", u"Colonnes du fichier", u"Colunas do ficheiro",
     u"Columnas del archivo"},
    {u"What each column of the file becomes in the new catalogue:",
     u"Ce que devient chaque colonne du fichier dans le nouveau catalogue :",
     u"O que cada coluna do ficheiro passa a ser no novo catálogo:",
     u"Lo que cada columna del archivo pasa a ser en el nuevo catálogo:"},
    {u"Column", u"Colonne", u"Coluna", u"Columna"},
    {u"Becomes", u"Devient", u"Passa a ser", u"Pasa a ser"},
    {u"Field's name", u"Nom du champ", u"Nome do campo", u"Nombre del campo"},
    {u"Kind", u"Type", u"Tipo", u"Tipo"},
    {u"What '%1' becomes", u"Ce que devient « %1 »", u"O que '%1' passa a ser",
     u"Lo que «%1» pasa a ser"},
    {u"Two columns become '%1'.", u"Deux colonnes deviennent « %1 ».",
     u"Duas colunas passam a ser '%1'.", u"Dos columnas pasan a ser «%1»."},
    {u"One of the columns must become the items' names.",
     u"L'une des colonnes doit devenir le nom des éléments.",
     u"Uma das colunas tem de passar a ser o nome dos itens.",
     u"Una de las columnas debe pasar a ser el nombre de los elementos."},
    {u"(left out)", u"(laissée de côté)", u"(deixada de fora)", u"(dejada fuera)"},
    {u"Key", u"Clé", u"Chave", u"Clave"},
    {u"Parent", u"Parent", u"Pai", u"Padre"},
    {u"Path", u"Chemin", u"Caminho", u"Ruta"},
    {u"Tags", u"Mots-clés", u"Marcadores", u"Marcadores"},
    {u"Fields that contain the text", u"Champs qui contiennent le texte",
     u"Campos que contêm o texto", u"Campos que contienen el texto"},
    {u"the field '%1' was left out: its key or its name is another's, or none",
     u"le champ « %1 » a été laissé de côté : sa clé ou son nom est celui d'un autre, ou manque",
     u"o campo '%1' ficou de fora: a sua chave ou o seu nome é de outro, ou falta",
     u"el campo «%1» quedó fuera: su clave o su nombre es de otro, o falta"},
    {u"Shown in the &tree, beside the names", u"&Affiché dans l'arbre, à côté des noms",
     u"Mostr&ado na árvore, ao lado dos nomes", u"Mostr&ado en el árbol, junto a los nombres"},
    {u"Fields on the labels:", u"Champs sur les étiquettes :", u"Campos nas etiquetas:",
     u"Campos en las etiquetas:"},
    {u"The field '%1' is not shown for this item's level.",
     u"Le champ « %1 » n'est pas montré au niveau de cet élément.",
     u"O campo '%1' não é mostrado no nível deste item.",
     u"El campo «%1» no se muestra en el nivel de este elemento."},
};
// Counted from the table, so a new row needs no number changed. The compiler joins neighbouring
// strings in a row: a piece that goes on in the next one needs its blank at the end or the start,
// and a comma left out between two languages makes one text of both and moves the later ones up a
// place. That leaves the count right, so it does not show here. It is an int because the index
// stores row numbers as int.
const int MessageRowCount = int(std::size(MessageRows));

// Qt calls this for each text it is asked to translate, so it must be quick and must leave alone
// what is not the program's. The two unnamed parameters, the disambiguation and the number, are
// not used: one English text has one translation wherever it is shown, and there are no separate
// plural forms, which is why texts that count things write "item(s)" or its like. Where two places
// need different words, their English must differ, as "Labels" and "labels" do: in French they
// give "Étiquettes" and "etiquettes".
QString TMessageTranslator::translate(const char* context, const char* source, const char*,
                                      int) const {
    // Built once, on the first call of any translator of this class, whatever context that call
    // asks for; the language guarantees that threads arriving together wait for the one building
    // it. It is never changed afterwards, so reading it needs no lock. It holds row numbers and no
    // translations, so one index serves all three languages.
    static const QHash<QString, int> rowOf = [] {
        // The keys are QStrings because the table's English is UTF-16 while Qt passes the source
        // as bytes: both are brought to the same form before they are compared.
        QHash<QString, int> rows;
        // An English text that stood in two rows would be found at the later one, since inserting
        // a key again replaces its value; the earlier row's translations would then never be
        // shown. Key letters marked with '&' are part of the key: "&Remove" is found, "Remove" is
        // another text. From "&Fields:" to "Shown in the &tree, beside the names" the eleven texts
        // with such a mark use eleven different letters within each language, so that they can
        // stand in one window; a changed translation should keep that.
        for (int i = 0; i < MessageRowCount; ++i)
            rows.insert(QString::fromUtf16(MessageRows[i].English), i);
        return rows;
    }();
    // Other contexts, such as Qt's "QFileDialog", are left to their own translators, even where
    // the English is the same as in a row here ("Name", say). qstrcmp accepts a null context,
    // which counts as different. Capitals matter, so the name must be spelt just so where messages
    // are asked for.
    if (qstrcmp(context, "Pelidor") != 0) return QString();
    // The whole text has to match, to the last blank and full stop. "The catalogue '%1' cannot be
    // written: the file or its folder is read-only." has a row of its own beside the one that ends
    // in "%2", and the two are not interchangeable. The text must therefore be looked up before
    // its markers are filled: with a real file name in place of %1 no row matches. A null or empty
    // source is not found either, as no row has an empty English text.
    const auto it = rowOf.constFind(QString::fromUtf8(source));
    // A null string tells Qt that this translator has nothing, and it then tries the next one and
    // at last uses the source itself. A message still without a row thus appears in English rather
    // than blank.
    if (it == rowOf.constEnd()) return QString();
    // The number is in range without a check, since the index was filled from 0 up to the last row
    // of this same table and neither changes afterwards. For "tabs", for example, it is the row
    // with "tabulations", "tabulações" and "tabuladores".
    const TMessageRow& row = MessageRows[*it];
    // 0 gives French, 1 Portuguese and any other value Spanish, so a wrong number is not noticed
    // but shows Spanish. No number gives English: that is shown when no translator answers. A
    // further language needs its own text in each row and its own test before the last branch. The
    // row that begins with "en" is chosen in the same way, which keeps the tag a page declares in
    // step with the language of its texts: 1 gives "pt-PT".
    const char16_t* text = FLanguage == 0   ? row.French
                           : FLanguage == 1 ? row.Portuguese
                                            : row.Spanish;
    // The length is found from the ending zero and the text is copied, so the caller may fill in
    // its markers without touching the table. They come back as they stand: for "row %1: %2" the
    // French is "ligne %1 : %2", and the caller puts the number and the reason in. A translation
    // equal to its English, such as the Spanish "no", is still a found text, not a null one, so Qt
    // stops here.
    return QString::fromUtf16(text);
}
