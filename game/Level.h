#pragma once
// One level's parameters, computed from its number: there is no level data anywhere.
//
// The constructor only computes; it never touches stored progress, so tools (--dump-level) may
// build any level freely. Asking for a level above maxLevel is the caller's business: see
// ExceedsMaxLevel() and ApplyLimit().
class Level {
public:
    /// Highest level that exists.
    static inline int maxLevel = 999;

    int levelNumber = 0;
    /// How many squares the level's layout places on the ring.
    int numberDotsOnCircle = 0;
    /// Ring base radius over the attempt controller's height; the same for every level.
    float sizeRayonRation = 0.25f;
    /// Seconds of one turning step of the ring: 11 to 20.
    float rotateDelay = 0;
    /// The ring's curve, an index into the tween library's 38-entry curve table.
    int rotateEaseType = 1;
    /// The ring sequence's loop mode: 0 restart, 1 back and forth, 2 incremental.
    int rotateLoopType = 1;

    explicit Level(int level);

    bool ExceedsMaxLevel() const { return levelNumber > maxLevel; }
    /// For a level above maxLevel, pins both the last level played and the highest level
    /// unlocked to maxLevel (each saved at once); does nothing otherwise. The switch to the
    /// "Menu" scene that goes with it needs the World and is LevelManager's to ask for.
    void ApplyLimit() const;
};
