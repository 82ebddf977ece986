#pragma once

#include "audio/sound_output.h"
#include "model/timestamp.h"
#include "player/system_volume.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace albrisa {

class Clock;
class SoundLibrary;

// The app's own sound: the challenge screen's ring, looped at full volume on the built-in
// speaker, and the home screen's preview of a sound, played once. Sounds are catalogue file
// names, looked up in the sound directory only. Nothing is reported: without a server, with a
// missing file or a refused stream the player stays silent, and ring() tries again at most once
// a second, reaching a server that came back.
class AlarmAudioPlayer : public QObject {
    Q_OBJECT
    // The sound now loaded; empty when nothing plays.
    Q_PROPERTY(QString playingFile READ playingFile NOTIFY playingFileChanged)
public:
    AlarmAudioPlayer(const SoundLibrary& sounds, const Clock& clock,
                     std::chrono::milliseconds serverTimeout = std::chrono::seconds(1),
                     QObject* parent = nullptr);
    ~AlarmAudioPlayer() override;

    QString playingFile() const { return playingFile_; }
    bool isRinging() const { return isRinging_; }

    // Rings `file` in a loop and holds the volume. Meant to be called repeatedly while the user
    // idles: a ring of the same file that still plays is left alone, and otherwise at most one
    // attempt a second is made, restarting a loop that stopped.
    Q_INVOKABLE void ring(const QString& file);
    // Plays `file` in an endless loop or once. A file the catalogue lacks changes nothing.
    Q_INVOKABLE void play(const QString& file, bool loops);
    // Silences everything and releases the volume.
    Q_INVOKABLE void stop();

signals:
    void playingFileChanged();
    // A sound ended by itself (a preview played to its end) and the player stopped.
    void finished();

private:
    void setPlayingFile(const QString& file);
    void unload();
    void playbackEnded(PlaybackEnd how);

    const SoundLibrary& sounds_;
    const Clock& clock_;
    QString playingFile_;
    SoundOutput output_;
    bool loaded_ = false; // the output holds a sound, playing or cut off by the server
    bool isRinging_ = false;
    Timestamp lastRingAttempt_ = Timestamp::distantPast();
    SystemVolume volume_; // after the output it watches
};

} // namespace albrisa
