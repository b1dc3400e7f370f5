#pragma once

#include <QString>
#include <QStringList>

// The names by which an edition's parts are found: in the edition folder the builder reads, in the
// package appended to a book, in the compound storage inside it, and in a run's working folder. The
// builder and the shell both take them from here, so the two cannot drift apart.
namespace kvq::edition {

// Package entries of the named type "DATA".
inline const QString DataType = QStringLiteral("DATA");
inline const QString StorageEntry = QStringLiteral("STORAGE");
inline const QString AdvertEntry = QStringLiteral("ADVBLOCK");

// Package entries of the named type "PLAYER": the video greeting's player, one entry per file of it
// (named as the file), each compressed as qCompress() writes it. Only a book whose edition has a
// video greeting carries them.
inline const QString PlayerType = QStringLiteral("PLAYER");
// The file the player starts from; a player folder without it is none.
inline const QString PlayerEntryPoint = QStringLiteral("ruffle.js");

// Streams of the compound storage.
inline const QString SettingsStream = QStringLiteral("settings.ini");
inline const QString PhotoStream = QStringLiteral("author.jpg");
inline const QString WordStream = QStringLiteral("Word.doc");
inline const QString ExcelStream = QStringLiteral("Excel.xls");
inline const QString AudioStream = QStringLiteral("Audiopr.mp3");
inline const QString VideoStream = QStringLiteral("Videopr.swf");
inline const QStringList StorageStreams = {SettingsStream, PhotoStream, WordStream,
                                           ExcelStream,    AudioStream, VideoStream};

// Files of the edition folder besides the storage's streams (matched without regard to letter case).
inline const QString AdvertFile = QStringLiteral("advblock.ini");
inline const QString EditionIdFile = QStringLiteral("edition.id");
inline const QString FirstPageFile = QStringLiteral("p1.html");

// Files of a run's working folder. The greeting is unpacked under its stream name.
namespace workspace {
inline const QString Storage = QStringLiteral("storage.kvq");
inline const QString Settings = QStringLiteral("settings.ini");
inline const QString Advert = QStringLiteral("AdvBlock.ini");
inline const QString Photo = QStringLiteral("author.jpg");
inline const QString Word = QStringLiteral("word.doc");
inline const QString Excel = QStringLiteral("excel.xls");
} // namespace workspace

} // namespace kvq::edition
