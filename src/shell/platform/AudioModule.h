#pragma once

namespace kvq {
class AudioPlayer;
}

namespace kvq::platform {

// The module with the player over GStreamer, built with the shell and carried inside it: it is
// loaded from memory, so the one file of the book is all a reader needs.
class AudioModule {
public:
    using CreatePlayer = AudioPlayer* (*)();

    // Loads the module the first time (it stays for the rest of the process) and returns its
    // player's maker, or nullptr when it cannot be loaded (the reason goes to the greeting's log).
    static CreatePlayer load();
};

} // namespace kvq::platform
