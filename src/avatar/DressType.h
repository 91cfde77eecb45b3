#pragma once

#include <string>

// The dress types (fid, as the decimal text the avatar's tables use) that rules name: a dress
// (4) hides clothes (2) and trousers (3); a package (9) is a set of dresses tried on together
// and has no type name of its own; a background (10) is shown behind the avatar, never worn.
namespace DressType {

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

}  // namespace DressType
