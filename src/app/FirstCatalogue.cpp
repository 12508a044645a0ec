/*
 * Asks what to do when no catalogue is at the given path and turns the answer into a location: two
 * choices write a new file there, the third gives whatever the open dialog returns. StartPelidor
 * runs again with that location, and ends the program when it is empty.
 */
#include "app/FirstCatalogue.h"

#include <QDir>
#include <QFileInfo>

#include "catalogue/CatalogueSchema.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/DBTypes.h"
#include "text/UserText.h"

QString OfferFirstCatalogue(const QString& path) {
    const QFileInfo file(path);
    const QString title = QStringLiteral("Pelidor");
    // The result is the position in the list of buttons, so their order and the case numbers below
    // must change together.
    const int choice = ShowChoiceBox(
        nullptr,
        UserText("There is no catalogue yet in %1. Make one there, or open a catalogue you have?")
            .arg(QDir::toNativeSeparators(file.absolutePath())),
        title, mtInformation,
        {UserText("Make an empty catalogue"), UserText("Make the sample catalogue"),
         UserText("Open a catalogue...")});
    try {
        switch (choice) {
            case 0:
            case 1:
                // Missing parent folders are made too, and a folder already there counts as
                // success.
                if (!QDir().mkpath(file.absolutePath()))
                    throw EDatabaseError(UserText("The folder %1 cannot be made.")
                                             .arg(QDir::toNativeSeparators(file.absolutePath())));
                if (choice == 0)
                    CreateEmptyCatalogue(file.absoluteFilePath());
                else
                    WriteSampleCatalogue(file.absoluteFilePath());
                return file.absoluteFilePath();
            case 2:
                return ShowOpenFileDialogQt(
                    nullptr, UserText("Open a catalogue..."),
                    UserText("Catalogues (*.mdb *.db *.sqlite);;All files (*)"), QDir::homePath());
            default:
                return QString();
        }
    } catch (const EDatabaseError& e) {
        // Failing to make the file ends like closing the box: an empty result.
        ShowErrorMessage(nullptr, e.Message());
        return QString();
    }
}
