/*
 * Maps the keys of the edition's settings file and advert block onto the EditionSettings and
 * AdvertBlock fields through ProfileReader, which does the lookup, the quote stripping and the
 * integer parsing; a missing key takes the defaults below.
 */
#include "core/settings/EditionSettings.h"

#include "core/settings/ProfileReader.h"

namespace kvq {
namespace {

// Defaults for keys absent from the file; flags have none, since readFlag reads a missing key as
// off.
const QString MissingText = QStringLiteral("1");
constexpr int MissingInteger = 1;

} // namespace

void readEditionSettings(const ProfileReader& profile, EditionSettings& out)
{
    // Field by field in the table's order: an integer that fails to convert stops the reading with
    // the fields before it set.
    out.editionType = profile.readString(u"Type", u"ProektType", MissingText);
    // These three integer reads are the only steps that can throw: readString never does, and
    // readFlag turns an unparsable value into off.
    out.style = profile.readInteger(u"Ebook", u"Style", MissingInteger);
    out.imageCount = profile.readInteger(u"Ebook", u"Images", MissingInteger);
    out.pageCount = profile.readInteger(u"Ebook", u"Pages", MissingInteger);
    out.hasGreeting = profile.readFlag(u"Ebook", u"Media");
    // The greeting's kind and text are read only when the Media flag is on; otherwise they stay
    // empty rather than taking the default.
    out.greetingKind = out.hasGreeting ? profile.readString(u"Ebook", u"KindMedia", MissingText) : QString();
    out.greetingText = out.hasGreeting ? profile.readString(u"Ebook", u"MultText", MissingText) : QString();
    out.title = profile.readString(u"Info", u"ProektName", MissingText);
    out.authorName = profile.readString(u"Info", u"Name", MissingText);
    out.site = profile.readString(u"Info", u"Sait", MissingText);
    out.email = profile.readString(u"Info", u"Email", MissingText);
    out.phone = profile.readString(u"Info", u"Tel", MissingText);
    out.hasPhoto = profile.readFlag(u"Info", u"Photo");
    out.hasWord = profile.readFlag(u"Addons", u"WordFile");
    out.hasExcel = profile.readFlag(u"Addons", u"ExcelFile");
    out.partnerLink = profile.readString(u"AdvertLinks", u"PartnerLink", MissingText);
    out.browserLink = profile.readString(u"Browser", u"Link", MissingText);
    out.browserHint = profile.readString(u"Browser", u"Text", MissingText);
}

AdvertBlock readAdvertBlock(const ProfileReader& profile)
{
    AdvertBlock advert;
    // No integer is read here, so unlike readEditionSettings this does not stop partway.
    advert.heading = profile.readString(u"Rebrand", u"Zagolovok", MissingText);
    advert.line1 = profile.readString(u"Rebrand", u"String1", MissingText);
    advert.line2 = profile.readString(u"Rebrand", u"String2", MissingText);
    advert.linkText = profile.readString(u"Rebrand", u"TextLink", MissingText);
    advert.brandLink = profile.readString(u"Rebrand", u"BrandLink", MissingText);
    return advert;
}

} // namespace kvq
