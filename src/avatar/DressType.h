#pragma once

#include <string>

// The dress types (fid) that rules name, as numbers (the catalogue, the shop box, the outfit)
// and as the decimal text the avatar's tables use: a one-piece dress (4) hides clothes (2) and
// trousers (3); a package (9) is a set of dresses tried on together and has no type name of its
// own; a background (10) is shown behind the avatar, never worn. Each text is its number in
// decimal.
namespace DressType {

constexpr int kHairFid = 1;
constexpr int kClothesFid = 2;
constexpr int kTrousersFid = 3;
constexpr int kOnePieceFid = 4;
constexpr int kSocksFid = 5;
constexpr int kShoeFid = 6;
constexpr int kRightHandFid = 7;
constexpr int kChestFid = 8;
constexpr int kPackageFid = 9;
constexpr int kBackgroundFid = 10;

// The types an outfit keeps a place for, in the order an emptied outfit enters them.
constexpr int kOutfitFids[9] = {4, 5, 6, 7, 8, 9, 2, 3, 1};

inline const std::string kHair = "1";
inline const std::string kClothes = "2";
inline const std::string kTrousers = "3";
inline const std::string kDress = "4";
inline const std::string kSocks = "5";
inline const std::string kShoe = "6";
inline const std::string kRightHand = "7";
inline const std::string kChest = "8";
inline const std::string kPackage = "9";
inline const std::string kBackground = "10";

// The text of a fid (or a pid) as the avatar's tables key it.
inline std::string text(int id) { return std::to_string(id); }

}  // namespace DressType
