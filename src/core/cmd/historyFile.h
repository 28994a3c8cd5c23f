#pragma once

#include <cstdint>
#include <string>

namespace morvane {

struct ReplaceTarget;

// One save that keeps the former versions of the file as numbered backup generations: the
// new contents go to a new file beside the target, and only when that file is complete are
// the generations shifted up by one ("1.<name>.bkup" is the newest), the current file kept as
// generation 1 and the new file moved into place. The savers derive from it, supply write()
// and call save().
//
// The target is never at risk: it is kept by a link or a copy before the new file replaces it
// in one rename, and a generation that cannot be shifted stops the save with the target and
// every generation as they were (a move would otherwise land on the next one).
class HistoryFile {
public:
    static constexpr std::int32_t kMaxGenerations = 16;

    // Keeps at most `generations` backups (above 16 gives 16; 0 or less keeps none).
    explicit HistoryFile(std::int32_t generations);
    virtual ~HistoryFile() = default;
    HistoryFile(const HistoryFile &) = delete;
    HistoryFile &operator=(const HistoryFile &) = delete;

    // Writes the file at path. False when the write failed or produced nothing, when the
    // generations could not be shifted, or for a path that replaceFile refuses (not a file the
    // user may write, or a write-protected one); the file at path is then as it was. The file
    // is replaced as replaceFile replaces it: through links, keeping its mode; other hard
    // links keep the old content.
    bool save(const std::string &path);

    std::int32_t maxGenerations() const { return maxGenerations_; }
    // The consecutive generations found before the save; -1 when none applied.
    std::int32_t count() const { return count_; }

    // "%d.%s.bkup" of the number and the name above 0, the name itself otherwise.
    static std::string backupName(const std::string &name, std::int32_t generation);

protected:
    // Prepares a save; false refuses backups for it.
    virtual bool init() { return true; }
    // Writes the document to path.
    virtual bool write(const std::string &path) = 0;
    // The full path of a generation of a name: generation 0 and the new file in the target's
    // folder.
    virtual std::string pathOf(const std::string &name, std::int32_t generation) const;
    // Moves a file, replacing what is at the destination.
    virtual bool moveFile(const std::string &from, const std::string &to);

    // The size of a generation's file, -1 when there is none.
    std::int64_t fileSize(const std::string &name, std::int32_t generation) const;
    std::string generationName(std::int32_t generation) const {
        return backupName(baseName_, generation);
    }
    // Deletes a generation (never the target, generation 0).
    bool deleteGeneration(std::int32_t generation);
    // False for no path or one where nothing exists.
    static bool deleteFile(const std::string &path);
    bool renameGeneration(std::int32_t from, std::int32_t to);
    // Keeps the target as generation 1 without moving it: a hard link, or a copy where a
    // link cannot be made.
    bool keepTarget();

    const std::string &folder() const { return folder_; }
    const std::string &baseName() const { return baseName_; }

private:
    bool open(const std::string &path);
    std::int32_t countExisting() const;
    bool commit(const std::string &tempPath, const ReplaceTarget &target);
    // A new empty file beside the target with a name nobody else has; empty on failure.
    std::string makeTempFile() const;

    std::int32_t maxGenerations_;
    std::int32_t count_ = -1;
    std::string folder_;
    std::string baseName_;
};

// HistoryFile whose generations go to a folder under a backup root that mirrors the target's
// folder ("/home/a/pics/x.mvs" keeps "<root>/home/a/pics/1.x.mvs.bkup"); the target and the
// new file stay beside each other.
class HistoryFileEx : public HistoryFile {
public:
    explicit HistoryFileEx(std::int32_t generations) : HistoryFile(generations) {}

    // The folder under which the mirrored folders are made; empty keeps generations beside
    // the target. Set before save().
    std::string backupRoot;
    bool usesSubFolder() const { return useSubFolder_; }
    const std::string &subFolder() const { return subFolder_; }

protected:
    // Decides the sub folder for this save: a root that is missing, not a folder, or in which
    // the sub folder cannot be made keeps the generations beside the target. Always true.
    bool init() override;
    std::string pathOf(const std::string &name, std::int32_t generation) const override;
    // A move between file systems copies and deletes.
    bool moveFile(const std::string &from, const std::string &to) override;
    // The relative folder that mirrors the target's folder; false when there is none.
    bool makeSubName();

private:
    bool useSubFolder_ = false;
    std::string subFolder_;
};

// True when path is empty or nothing is there; otherwise asks "<path>\nは既に存在しています。
// 上書きしますか？" with OK and Cancel and gives true only for OK.
bool confirmOverwrite(const std::string &path);

} // namespace morvane
