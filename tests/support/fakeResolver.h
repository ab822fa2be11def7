#pragma once
// A name service of the test's own, installed for the life of the object: names and
// addresses as a hosts file gives them, addresses without a name (numeric computers), and
// look-ups that hang until the fake is released or goes away (a silent name server).
// Questions are recorded, so a test can tell that some text never reached the service.
//
//     fakeResolver names;                       // installed until the end of the scope
//     names.host("alpha.east", {"10.0.0.7"});   // both ways
//     names.hangName("slow.east");              // never answers while the test runs
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/resolver.h"
#include "platform/socket.h"

class fakeResolver {
public:
    fakeResolver() : service(std::make_shared<table>()) { previous = gresolver::install(service); }
    ~fakeResolver()
    {
        release();
        gresolver::install(previous);
    }
    fakeResolver(const fakeResolver&) = delete;
    fakeResolver& operator=(const fakeResolver&) = delete;

    // The name gives the addresses (dotted) and each address gives the name back.
    void host(const std::string& name, std::initializer_list<const char*> addresses)
    {
        forwardOnly(name, addresses);
        std::lock_guard<std::mutex> hold(service->lock);
        for (const char* a : addresses)
            service->names.emplace(address(a), name);
    }
    // The name gives the addresses; the addresses give no name.
    void forwardOnly(const std::string& name, std::initializer_list<const char*> addresses)
    {
        std::lock_guard<std::mutex> hold(service->lock);
        auto& list = service->addresses[lower(name)];
        for (const char* a : addresses)
            list.push_back(address(a));
    }
    // The address gives the name; the name gives nothing.
    void reverseOnly(const char* dotted, const std::string& name)
    {
        std::lock_guard<std::mutex> hold(service->lock);
        service->names[address(dotted)] = name;
    }
    void thisComputer(std::initializer_list<const char*> addresses)
    {
        std::lock_guard<std::mutex> hold(service->lock);
        service->own.clear();
        for (const char* a : addresses)
            service->own.push_back(address(a));
    }
    // Questions about the name (case ignored), or the address, wait until release().
    void hangName(const std::string& name)
    {
        std::lock_guard<std::mutex> hold(service->lock);
        service->hungNames.push_back(lower(name));
    }
    void hangAddress(const char* dotted)
    {
        std::lock_guard<std::mutex> hold(service->lock);
        service->hungAddresses.push_back(address(dotted));
    }
    // Hanging questions answer (from the tables) and no later one hangs.
    void release()
    {
        std::lock_guard<std::mutex> hold(service->lock);
        service->released = true;
        service->wake.notify_all();
    }

    // Every question asked so far: "name <text>" or "address <dotted>", in order.
    std::vector<std::string> questions() const
    {
        std::lock_guard<std::mutex> hold(service->lock);
        return service->asked;
    }
    // Questions still waiting for release().
    int hanging() const
    {
        std::lock_guard<std::mutex> hold(service->lock);
        return service->waiting;
    }

    static uint32_t address(const char* dotted)
    {
        uint32_t a = 0;
        parseAddress(dotted, a);
        return a;
    }

private:
    static std::string lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    struct table : gresolver {
        bool addressesOf(const std::string& name, std::vector<uint32_t>& out) override
        {
            std::unique_lock<std::mutex> hold(lock);
            asked.push_back("name " + name);
            const std::string key = lower(name);
            if (std::find(hungNames.begin(), hungNames.end(), key) != hungNames.end())
                hang(hold);
            auto it = addresses.find(key);
            if (it == addresses.end() || it->second.empty())
                return false;
            out = it->second;
            return true;
        }
        bool nameOf(uint32_t address, std::string& name) override
        {
            std::unique_lock<std::mutex> hold(lock);
            asked.push_back("address " + addressText(address));
            if (std::find(hungAddresses.begin(), hungAddresses.end(), address) != hungAddresses.end())
                hang(hold);
            auto it = names.find(address);
            if (it == names.end())
                return false;
            name = it->second;
            return true;
        }
        std::vector<uint32_t> addressesOfThisComputer() override
        {
            std::lock_guard<std::mutex> hold(lock);
            return own;
        }
        // A test that forgets to release still ends: the question gives up after a minute.
        void hang(std::unique_lock<std::mutex>& hold)
        {
            ++waiting;
            wake.wait_for(hold, std::chrono::minutes(1), [this] { return released; });
            --waiting;
        }

        mutable std::mutex lock;
        std::condition_variable wake;
        std::map<std::string, std::vector<uint32_t>> addresses;
        std::map<uint32_t, std::string> names;
        std::vector<uint32_t> own;
        std::vector<std::string> hungNames;
        std::vector<uint32_t> hungAddresses;
        std::vector<std::string> asked;
        int waiting = 0;
        bool released = false;
    };

    std::shared_ptr<table> service;
    std::shared_ptr<gresolver> previous;
};
