#pragma once

#include "EditionFolder.h"

#include <QString>

namespace kvq::builder {

// The edition's identifier: the first line of edition.id. Raises kvq::Error when it is missing or
// not [a-z0-9-], 3..40 characters.
QString readEditionId(const EditionFolder& folder);
bool isValidEditionId(const QString& id);

// A name in any script as lower-case Latin letters, digits and single hyphens: Cyrillic letters
// transliterated ("Чайная книжка" -> "chaynaya-knizhka"), accents dropped, everything else a break
// between words. Empty when nothing of the name can be written so.
QString transliterate(const QString& name);

// A new identifier, readable by whoever finds it in a settings file: the edition's title (the
// reader's name placeholder left out) or, when nothing of the title can be written in Latin
// letters, the folder's name, transliterated and shortened, then six random hexadecimal digits that
// keep two editions of the same name apart. "edition" stands in when neither gives a word.
QString suggestEditionId(const QString& title, const QString& folderName);

} // namespace kvq::builder
