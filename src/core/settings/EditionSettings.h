#pragma once

#include <QString>

namespace kvq {

class ProfileReader;

// The edition's settings file. Fields left unread (after a fatal stop or an error) stay empty,
// off and 0.
struct EditionSettings {
    QString ProektType;
    int Style = 0;
    int Images = 0;
    int Pages = 0;
    bool Media = false;
    QString KindMedia;
    QString MultText;
    QString ProektName;
    QString Name;
    QString Sait;
    QString Email;
    QString Tel;
    bool Photo = false;
    bool WordFile = false;
    bool ExcelFile = false;
    QString PartnerLink;
    QString BrowserLink;
    QString BrowserText;
};

// The advert block of the package, section "Rebrand".
struct AdvertBlock {
    QString Zagolovok;
    QString String1;
    QString String2;
    QString TextLink;
    QString BrandLink;
};

// Reads the keys in the order of the settings table into `out`, so that a conversion error in an
// integer key leaves the fields read before it set and those after it untouched; the error
// (kvq::Error) goes to the caller.
void readEditionSettings(const ProfileReader& profile, EditionSettings& out);

// Reads the five keys of "Rebrand" in their order. The placeholder is not replaced here.
AdvertBlock readAdvertBlock(const ProfileReader& profile);

} // namespace kvq
