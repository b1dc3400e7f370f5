/*
 * Creates the real player on the first open, from the maker the audio module gives, and forwards
 * each later call to it. Without a module, open throws the reader's message and no player exists.
 */
#include "shell/platform/LoadedAudioPlayer.h"

#include "core/platform/Error.h"
#include "core/platform/LogCategories.h"
#include "shell/platform/AudioModule.h"

namespace kvq::platform {

LoadedAudioPlayer::LoadedAudioPlayer() = default;
LoadedAudioPlayer::~LoadedAudioPlayer() = default;

void LoadedAudioPlayer::open(const QString& path)
{
    if (!m_player) {
        const AudioModule::CreatePlayer create = AudioModule::load();
        if (!create)
            throw Error(
                QStringLiteral("Не удалось открыть аудио-приветствие «%1»: проигрыватель не загрузился.")
                    .arg(path));
        // Created once: a later open reuses this player.
        m_player.reset(create());
    }
    m_player->open(path);
}

AudioPlayer& LoadedAudioPlayer::player() const
{
    if (!m_player)
        throw Error(QStringLiteral("Аудио-приветствие не открыто."));
    return *m_player;
}

} // namespace kvq::platform
