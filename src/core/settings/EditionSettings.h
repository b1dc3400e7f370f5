#pragma once

#include <QString>

namespace kvq {

class ProfileReader;

// The edition's settings file. Fields left unread (after a fatal stop or an error) stay empty,
// off and 0.
struct EditionSettings {
    QString editionType;
    int style = 0;
    int imageCount = 0;
    int pageCount = 0;
    bool hasGreeting = false;
    QString greetingKind;
    QString greetingText;
    QString title;
    QString authorName;
    QString site;
    QString email;
    QString phone;
    bool hasPhoto = false;
    bool hasWord = false;
    bool hasExcel = false;
    QString partnerLink;
    QString browserLink;
    QString browserHint;
};

// The advert block of the package, section "Rebrand".
struct AdvertBlock {
    QString heading;
    QString line1;
    QString line2;
    QString linkText;
    QString brandLink;
};

// Reads the keys in the order of the settings table into `out`, so that a conversion error in an
// integer key leaves the fields read before it set and those after it untouched; the error
// (kvq::Error) goes to the caller.
void readEditionSettings(const ProfileReader& profile, EditionSettings& out);

// Reads the five keys of "Rebrand" in their order. The placeholder is not replaced here.
AdvertBlock readAdvertBlock(const ProfileReader& profile);

} // namespace kvq
