/*
 * Holds the built-in Portuguese texts of the message table, one string for each TMsg value.
 */
#include "mainwindow/Messages.h"

// Position is the key: the list must keep the order of TMsg and the length MessageCount, 17. A
// text inserted at 3 would shift TMsg::Attention and those after it to the wrong message.
QStringList DefaultMessages() {
    return {
        QStringLiteral("A tabela TEM alterações não guardadas"),
        QStringLiteral("A tabela não tem alterações por guardar"),
        QStringLiteral("As alterações não foram guardadas. Guardar agora?"),
        QStringLiteral("Atenção!"),
        QStringLiteral("O item seleccionado tem dependentes."),
        QStringLiteral("Não pode ser eliminado."),
        QStringLiteral("Informação"),
        QStringLiteral("Eliminar o item ''%s''?"),
        QStringLiteral("Eliminar a imagem?"),
        QStringLiteral("Novo item Principal"),
        QStringLiteral("Digite o nome do novo item:"),
        QStringLiteral("Não pode criar dependentes do item seleccionado."),
        QStringLiteral("Novo item Dependente"),
        QStringLiteral("Valores dos campos da tabela:"),
        QStringLiteral("ZEVUVUrir: Nódulo %s"),
        QStringLiteral("Com dependente(s)"),
        QStringLiteral("Sem dependente(s)"),
    };
}
