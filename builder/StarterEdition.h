#pragma once

#include <QString>

namespace kvq::builder {

// A new edition to start from: settings with the author's title, an advert block, a first page that
// greets the reader by name and shows a picture, a second page, the picture, and the edition's
// identifier. It passes every check, strict ones included. The folder must be new or empty: no
// author's file is ever overwritten. Returns the edition's identifier; raises kvq::Error when the
// folder cannot take it or the title has characters Windows-1251 lacks.
QString writeStarterEdition(const QString& folder, const QString& title);

} // namespace kvq::builder
