#pragma once

#include <string>
#include <vector>

// Reply texts as the API server sends them (after decoding), built member by member.
namespace replytexts {

struct Dress {
    int pid = 0;
    int fid = 1;
    int coin = 0, diamond = 0, lolipop = 0;
    std::string pname;
    std::string iconUrl, resUrl, md5;
    std::string saleIcon, pdesc;
    int saleType = 0, charm = 0, forever = 0, vtime = 0;
    double discount = 1.0;
    std::vector<int> packages;
};

// A dress of type `fid` with every member set from its pid.
Dress dress(int pid, int fid);
std::string dressObject(const Dress& d);
// {"code":0,"iconPath":..,"resPath":..,"result":[..]}
std::string dressList(const std::vector<Dress>& dresses, const std::string& iconPath = "icon/dress/",
                      const std::string& resPath = "AnimatonData/skindata/");
// {"code":0,"iconPath":..,"resPath":..,"showInfo":{..}}
std::string showInfo(const Dress& d, const std::string& iconPath = "icon/dress/",
                     const std::string& resPath = "AnimatonData/skindata/");

struct Type {
    int fid = 0;
    std::string fname, icon, lightIcon;
    int findex = 0;
    std::string fdesc, iconPath;
};
Type type(int fid);
std::string typeList(const std::vector<Type>& types);

struct Show {
    int pid = 0, fid = 0, isShow = 0, isForever = 1, charm = 0, uid = 0;
    bool hasEtime = false;
    int year = 0, month = 0, date = 0, hours = 0, minutes = 0, seconds = 0, day = 0, timezoneOffset = 0;
    double time = 0;
};
std::string userShows(const std::vector<Show>& shows);

// {"code":0,"user":{...}} with "diamond" written as given.
std::string userInfo(int sex, double diamond, int gold = 7, int lollipop = 8, int maxfatigue = 100, int charm = 3,
                     int showCharm = 2);

// The compact form of a JSON text ("not json" when it does not parse).
std::string compact(const std::string& json);

}  // namespace replytexts
