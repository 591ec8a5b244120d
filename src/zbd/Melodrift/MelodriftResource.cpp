// The repository as a whole: identity, description, display attributes and the licence
// choice. The account, the previews and the catalogue are in the files beside this one.

#include "zbd/Melodrift/MelodriftResource.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "ZbResourcesBase/ChoiceParam.h"
#include "outside/utility/EditorPreferences.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/iValueChangeHandler.h"
#include "zbd/Melodrift/MelodriftAttributes.h"
#include "zbd/Melodrift/MelodriftSettings.h"

namespace {

// 'MDTR', first character in the lowest byte.
constexpr uint32_t kKind = uint32_t('M') | uint32_t('D') << 8 | uint32_t('T') << 16 | uint32_t('R') << 24;
// Passed to the base with kKind as the repository's resource type, so both identify this module's
// kind of resource.
constexpr ZbResourceType kMediaFileRepository = 26;

// The repository's notice that the licence choice changed.
constexpr int kLicenseChanged = 32;

} // namespace

const wchar_t* const MelodriftResource::kDownloadFormat = L"wav";

MelodriftResource::MelodriftResource()
   : ZbResourceTypeBase("Melodrift", kKind, kMediaFileRepository)
{
   // Registration hands this object to the file manager, which can then send it opens of names
   // under getID(). The destructor's deregistration is the matching step, and the two must stay
   // paired.
   OS()->fileMgr()->registerFileProvider(this);
   fileProvider_ = this;
   thumbInit();
}

MelodriftResource::~MelodriftResource()
{
   // First, so that no open reaches a provider that is being taken apart.
   OS()->fileMgr()->deRegisterFileProvider(this);
   // Cleared only after deregistration, the reverse of the constructor's order.
   fileProvider_ = nullptr;
}

LightweightString<wchar_t> MelodriftResource::getID() const
{
   // One shared string, built on the first call; the language makes that initialisation
   // thread-safe. The same text is the description's short name and the file provider's id, so
   // changing it also changes the virtual file names of previews.
   static const LightweightString<wchar_t> id(L"MDT");
   return id;
}

iMediaFileRepository::Description MelodriftResource::getDescription() const
{
   // Filled anew on each call, so a changed setting for the host, port or web site shows in the
   // next description.
   Description description;
   description.name_ = L"Melodrift";
   description.description_ =
      L"Download and license award winning royalty free music tracks for YouTube videos, podcasts, informational "
      L"videos, corporate videos, wedding videos, promos, & films";
   description.shortName_ = getID();
   description.productLink_ = MelodriftSettings::webSite();
   // The host may still end in "/", as its default does; MelodriftSettings::forConnection strips
   // that before a connection is created.
   description.connection_.host = MelodriftSettings::apiHost();
   description.connection_.port = MelodriftSettings::apiPort();
   description.connection_.credentials = getCredentials();
   // Being secure, a request with these details passes MelodriftSettings::isAllowed whatever
   // AllowPlainHTTP says.
   description.connection_.secure = true;
   description.number0_ = 6953;
   description.number2_ = 1;
   description.icon_ = L"mdt.png";
   return description;
}

std::vector<LogAttribute> MelodriftResource::getDisplayAttributes() const
{
   std::vector<LogAttribute> attributes{
      LogAttribute(LogAttribute::eType(MelodriftAttributes::eTitle), UIString(L"Title"), LightweightString<char>()),
      LogAttribute(LogAttribute::eType(MelodriftAttributes::eDescription), UIString(resourceStrW(10663)),
                   LightweightString<char>()),
      MelodriftAttributes::composer(),
      MelodriftAttributes::genres(),
      MelodriftAttributes::duration(),
      LogAttribute(LogAttribute::eType(MelodriftAttributes::ePrice))};
   // Taken by reference, so the flags change in the vector itself. The mask clears the editable
   // bit alone and keeps the other flags each attribute came with.
   for (LogAttribute& attribute : attributes)
      attribute.setFlags(attribute.getFlags() & ~uint32_t(LogAttribute::eEditable));
   return attributes;
}

std::vector<iMediaFileRepository::CustomCommand> MelodriftResource::getCustomCommands()
{
   using GenericParam::ChoiceParam;
   // These numbers are the values kept under "MDT License". Renumbering them would change the
   // meaning of preferences already stored; 0 is also the default read below, so a user without a
   // preference starts at Standard.
   const std::vector<ChoiceParam::Choice> choices{ChoiceParam::Choice(UIString(L"Standard"), 0),
                                                  ChoiceParam::Choice(UIString(L"Enhanced"), 1)};
   Zb::Ptr<ChoiceParam> license(new ChoiceParam(UIString(resourceStrW(14037)), "license", UIString(),
                                                prefs().getPreference("MDT License", 0), choices));
   // The listener gets a plain pointer to this repository, which therefore has to outlive a
   // parameter whose value can still change.
   license->addChangeHandler(Zb::Ptr<GenericParam::iValueChangeHandler>(
      new GenericParam::Listener<MelodriftResource, int>(this, &MelodriftResource::handleLicenseSelection)));

   CustomCommand command;
   command.name_ = resourceStrW(11320);
   command.params_.push_back(license);
   return std::vector<CustomCommand>{command};
}

void MelodriftResource::handleLicenseSelection(const LightweightString<char>&, const int& value)
{
   // Stored before the notification, so a listener that reads the preference in response finds the
   // new value.
   prefs().setPreference("MDT License", value);
   notifier_.issueNotification(NotifyMsg(), kLicenseChanged);
}

bool MelodriftResource::isAuthenticated() const
{
   return !getToken().empty();
}

LightweightString<wchar_t> MelodriftResource::getToken() const
{
   // The returned string is constructed while the lock is held, so a concurrent setToken cannot
   // replace it halfway. Callers work on their own result and hold no lock during network traffic.
   CriticalSectionScope hold(tokenLock_);
   return token_;
}

void MelodriftResource::setToken(const LightweightString<wchar_t>& token)
{
   CriticalSectionScope hold(tokenLock_);
   token_ = token;
}

Zb::Ptr<iHTTPServer> MelodriftResource::makeConnection(const iHTTPServer::ConnectionRequest& request)
{
   // The rule is applied before a connection object exists, so a refused request and a failed
   // creation can both reach the caller as null.
   if (!MelodriftSettings::isAllowed(request))
      return Zb::Ptr<iHTTPServer>();
   return OSPrivate()->network()->createHTTPServer(MelodriftSettings::forConnection(request));
}
