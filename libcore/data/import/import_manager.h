#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace core {
class Core;
}

namespace core::info {
struct EffectInfo;
struct PresetInfo;
struct ProjectInfo;
} // namespace core::info

namespace core::video::effects {
class IStack;
}

namespace core::data {

class MediaFilesExtractor;

// Turns the description of a scene or of a whole project, as the package reader made it, into live engine state:
// the box at the preset's slot (or every box, for a project) is rebuilt with its overlay objects, effects and
// layers, and a project also replaces the microphones and the audio player's playlist. Packed media that this
// machine lacks are written out of the package into the program's export folders on the way; a packed file whose
// listed name could reach another place, or a hidden one, is left in the package.
//
// Threads: UI thread only (extraction included). A project comes in one scene per turn of the event loop; the
// manager keeps no state between imports and takes no lock; the engine objects it changes guard their own state.
class ImportManager
{
public:
    // The engine root is not owned; null makes every import fail.
    explicit ImportManager(core::Core* core);
    ~ImportManager();

    ImportManager(ImportManager const&) = delete;
    ImportManager& operator=(ImportManager const&) = delete;

    // Replaces the box at the preset's index (-1 the global box, 0..199 a slot). False, changing nothing, without an
    // engine root, for another index, or when the slot or the global box cannot be had. The extractor may be null.
    bool importPreset(core::info::PresetInfo const& preset, MediaFilesExtractor const* extractor);
    // Replaces every box by the project's presets, then the microphones and the audio playlist. The package and
    // each nested preset are checked first: when one cannot be read, false, and the scenes stay as they were.
    // Returns when the import is over, running the event loop meanwhile: each scene is imported in a turn of its
    // own (see startProjectImport). False, changing nothing, while another project import is running.
    bool importProject(core::info::ProjectInfo const& project, MediaFilesExtractor const* extractor);
    // The same import, returning at once: the old scenes go now, then the event loop brings in one scene per
    // turn and the audio last, and `done` gets the result (at once for a project that cannot be read). False,
    // changing nothing and never calling `done`, while another project import is running. The extractor must
    // last until `done`; while the import runs, importPreset refuses.
    bool startProjectImport(std::shared_ptr<core::info::ProjectInfo const> project,
                            MediaFilesExtractor const* extractor, std::function<void(bool)> done);
    bool isImportRunning() const;
    void importMicrophones(core::info::ProjectInfo const& project);
    void importAudioPlaylist(core::info::ProjectInfo const& project);

    // Writes the packed effect files that are missing here into the temporary effect folder, points the records at
    // them and adds them to the effect catalogue.
    static void importEffects(MediaFilesExtractor const& extractor, std::vector<core::info::EffectInfo>& effects);
    // The described effects, in order, become the stack's whole content.
    void emplaceEffects(core::video::effects::IStack* stack, std::vector<core::info::EffectInfo> const& effects) const;

private:
    struct ProjectRun;

    bool importPresetNow(core::info::PresetInfo const& preset, MediaFilesExtractor const* extractor);

    core::Core* m_core;
    std::unique_ptr<ProjectRun> m_run;
};

} // namespace core::data
