#pragma once

#include <QString>
#include <QStringList>

namespace kvq::builder {

// The shell program the builder copies into every book. Asked for by path (--shell), it is that file;
// otherwise the first of: "kavquill" beside the builder (as installed), "../src/kavquill" from the
// builder's folder (the build tree, where the builder is builder/kavquill-build). Raises kvq::Error
// naming every place it looked when none holds a program.
QString findShell(const QString& requested, const QString& builderFolder);

// The folder of the video greeting's player, which a book takes in only when its edition has a video
// greeting. Asked for by path (--player), it is that folder; otherwise the first of:
// "kavquill-player" beside the builder (the build tree), "../share/kavquill/player" from the
// builder's folder (as installed). A folder is a player when it holds the player's entry point. Empty
// when none is found, so that books without a video greeting build without it; raises kvq::Error when
// the folder asked for is no player.
QString findPlayer(const QString& requested, const QString& builderFolder);

// Where findPlayer looks when it is not asked for a folder, for the builder's message.
QStringList playerPlaces(const QString& builderFolder);

} // namespace kvq::builder
