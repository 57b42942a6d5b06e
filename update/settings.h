#pragma once
// Constants of the build and the two environment settings that let tests and
// organisations that mirror updates point the updater elsewhere.

#include <QString>

namespace update {

// https://{host}/downloads/kestavo/apps/version.json, host a build setting.
QString update_url();
// The minisign public key (base64 line) that release archives are signed with.
QByteArray public_key();

// TRIDANO_UPDATE_URL when set and not empty, otherwise update_url().
QString manifest_address();
// TRIDANO_UPDATE_CA_FILE: a PEM file of one more trusted certificate
// authority (the system's stay trusted); empty when unset.
QString extra_ca_file();

// The folder that holds the running executable; never the working folder.
QString installation_folder();
// What runs "update.bat": cmd.exe from the system folder on Windows, the
// stand-in "tridano-cmd" beside the executable elsewhere.
QString script_interpreter();

}  // namespace update
