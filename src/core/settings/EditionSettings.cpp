#include "core/settings/EditionSettings.h"

#include "core/settings/ProfileReader.h"

namespace kvq {
namespace {

const QString MissingText = QStringLiteral("1");
constexpr int MissingInteger = 1;

} // namespace

void readEditionSettings(const ProfileReader& profile, EditionSettings& out)
{
    // Field by field in the table's order: an integer that fails to convert stops the reading with
    // the fields before it set.
    out.ProektType = profile.readString(u"Type", u"ProektType", MissingText);
    out.Style = profile.readInteger(u"Ebook", u"Style", MissingInteger);
    out.Images = profile.readInteger(u"Ebook", u"Images", MissingInteger);
    out.Pages = profile.readInteger(u"Ebook", u"Pages", MissingInteger);
    out.Media = profile.readFlag(u"Ebook", u"Media");
    out.KindMedia = out.Media ? profile.readString(u"Ebook", u"KindMedia", MissingText) : QString();
    out.MultText = out.Media ? profile.readString(u"Ebook", u"MultText", MissingText) : QString();
    out.ProektName = profile.readString(u"Info", u"ProektName", MissingText);
    out.Name = profile.readString(u"Info", u"Name", MissingText);
    out.Sait = profile.readString(u"Info", u"Sait", MissingText);
    out.Email = profile.readString(u"Info", u"Email", MissingText);
    out.Tel = profile.readString(u"Info", u"Tel", MissingText);
    out.Photo = profile.readFlag(u"Info", u"Photo");
    out.WordFile = profile.readFlag(u"Addons", u"WordFile");
    out.ExcelFile = profile.readFlag(u"Addons", u"ExcelFile");
    out.PartnerLink = profile.readString(u"AdvertLinks", u"PartnerLink", MissingText);
    out.BrowserLink = profile.readString(u"Browser", u"Link", MissingText);
    out.BrowserText = profile.readString(u"Browser", u"Text", MissingText);
}

AdvertBlock readAdvertBlock(const ProfileReader& profile)
{
    AdvertBlock advert;
    advert.Zagolovok = profile.readString(u"Rebrand", u"Zagolovok", MissingText);
    advert.String1 = profile.readString(u"Rebrand", u"String1", MissingText);
    advert.String2 = profile.readString(u"Rebrand", u"String2", MissingText);
    advert.TextLink = profile.readString(u"Rebrand", u"TextLink", MissingText);
    advert.BrandLink = profile.readString(u"Rebrand", u"BrandLink", MissingText);
    return advert;
}

} // namespace kvq
