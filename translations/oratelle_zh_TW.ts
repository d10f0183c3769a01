<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AboutSettingsBlock</name>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>會聽你說話的語音跟隨提詞器</translation>
    </message>
    <message>
        <source>© 2026 Oratelle. All rights reserved.</source>
        <translation>© 2026 Oratelle。保留所有權利。</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>Collected / Shared Personal Information</source>
        <translation>收集/共享個人資訊清單</translation>
    </message>
    <message>
        <source>View collected/shared personal information</source>
        <translation>查看收集/共享個人資訊清單</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支援</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>回饋問題</translation>
    </message>
    <message>
        <source>Share with Friends</source>
        <translation>分享給朋友們</translation>
    </message>
    <message>
        <source>Recommend Oratelle to others</source>
        <translation>把 Oratelle 推薦給朋友</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>法律</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隱私政策</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>使用條款</translation>
    </message>
    <message>
        <source>Danger Zone</source>
        <translation>危險區</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>刪除帳號</translation>
    </message>
    <message>
        <source>Permanently delete your account and cloud data</source>
        <translation>永久刪除帳號與雲端數據</translation>
    </message>
    <message>
        <source>Check whether a newer build of Oratelle is available</source>
        <translation>查看是否有 Oratelle 的新版本</translation>
    </message>
</context>
<context>
    <name>AboutTexts</name>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>版本 %1（組建 %2）</translation>
    </message>
    <message>
        <source>English pronunciations: the CMU Pronouncing Dictionary, © Carnegie Mellon University, BSD 2-Clause licence.</source>
        <translation>英語發音：CMU Pronouncing Dictionary，© Carnegie Mellon University，BSD 2-Clause 授權。</translation>
    </message>
    <message>
        <source>Japanese word readings: IPAdic, NAIST licence with the ICOT terms.</source>
        <translation>日語詞語讀音：IPAdic，NAIST 授權（含 ICOT 條款）。</translation>
    </message>
    <message>
        <source>Kanji readings: KANJIDIC2, © Electronic Dictionary Research and Development Group, EDRDG licence (CC BY-SA 3.0).</source>
        <translation>漢字讀音：KANJIDIC2，© Electronic Dictionary Research and Development Group，EDRDG 授權（CC BY-SA 3.0）。</translation>
    </message>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>會聽你說話的語音跟隨提詞器</translation>
    </message>
</context>
<context>
    <name>AccountSection</name>
    <message>
        <source>Guest</source>
        <translation>遊客</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>退出登錄</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>登錄</translation>
    </message>
</context>
<context>
    <name>AudioProcessing</name>
    <message>
        <source>Echo cancellation</source>
        <translation>回聲消除</translation>
    </message>
    <message>
        <source>Useful for speaker playback, meeting apps, or acoustic echo. Turn it off again if follow becomes slower, misses words, or feels less stable.</source>
        <translation>適用於揚聲器外放、會議軟體或有回聲的環境。若跟隨變慢、漏詞或不夠穩定，請再關閉。</translation>
    </message>
    <message>
        <source>Noise suppression</source>
        <translation>噪聲抑制</translation>
    </message>
    <message>
        <source>Useful in meeting rooms, with air conditioning, or with obvious background noise. Usually unnecessary in quiet rooms.</source>
        <translation>適用於會議室、開空調或背景噪聲明顯的環境。安靜的房間通常不需要。</translation>
    </message>
    <message>
        <source>Automatic gain</source>
        <translation>自動增益</translation>
    </message>
    <message>
        <source>Useful when speaking distance changes a lot. Try it if follow speed becomes uneven or recognition gets less stable as you move closer or farther away.</source>
        <translation>適用於說話距離變化較大的情況。若靠近或遠離時跟隨速度不均或識別不穩定，可以試試。</translation>
    </message>
</context>
<context>
    <name>AuthErrors</name>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>操作失敗，請稍後再試</translation>
    </message>
    <message>
        <source>Email not verified. Please check your inbox.</source>
        <translation>信箱未驗證，請檢查郵件</translation>
    </message>
    <message>
        <source>Account already exists, please sign in</source>
        <translation>帳號已存在，請直接登入</translation>
    </message>
    <message>
        <source>Incorrect email or password</source>
        <translation>信箱或密碼不正確</translation>
    </message>
    <message>
        <source>Network connection failed. Please try again.</source>
        <translation>網路連線失敗，請稍後再試</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>嘗試次數過多，請稍後再試</translation>
    </message>
    <message>
        <source>Authentication service is temporarily unavailable. Please try again later.</source>
        <translation>認證服務暫時無法使用，請稍後再試</translation>
    </message>
</context>
<context>
    <name>CameraControlBar</name>
    <message>
        <source>Recording...</source>
        <translation>錄影中</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>開始錄影</translation>
    </message>
    <message>
        <source>Switch Camera</source>
        <translation>切換前後鏡頭</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Rewind 15s</source>
        <translation>倒退15秒</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>停止錄影並結束跟讀</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>CloudSync</name>
    <message>
        <source>This app version is too old. Upgrade to continue using cloud sync.</source>
        <translation>此版本過舊，需升級後才能繼續使用雲同步</translation>
    </message>
    <message>
        <source>Sync failed: </source>
        <translation>同步失敗: </translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>未登入</translation>
    </message>
    <message>
        <source>Sync disabled</source>
        <translation>同步未啟用</translation>
    </message>
    <message>
        <source>Syncing</source>
        <translation>正在同步</translation>
    </message>
    <message>
        <source>Synced</source>
        <translation>已同步</translation>
    </message>
    <message>
        <source>Sync failed</source>
        <translation>同步失敗</translation>
    </message>
    <message>
        <source>Sync completed</source>
        <translation>同步成功</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>帳戶</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>開啟設定</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>立即同步</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>錯誤: </translation>
    </message>
    <message>
        <source>Cloud sync is on, but the first sync failed: </source>
        <translation>雲端同步已開啟，但首次同步失敗：</translation>
    </message>
    <message>
        <source>. It will retry automatically.</source>
        <translation>。稍後會自動重試。</translation>
    </message>
    <message>
        <source>Cloud data deleted successfully</source>
        <translation>雲端數據已刪除</translation>
    </message>
    <message>
        <source>Not synced yet</source>
        <translation>尚未同步</translation>
    </message>
</context>
<context>
    <name>CloudSyncSettingsBlock</name>
    <message>
        <source>Cloud Sync</source>
        <translation>雲同步</translation>
    </message>
    <message>
        <source>Sync your scripts across devices</source>
        <translation>跨設備同步您的文稿</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>刪除雲端數據</translation>
    </message>
    <message>
        <source>Remove all your data from our servers</source>
        <translation>從服務器刪除您的所有數據</translation>
    </message>
</context>
<context>
    <name>CountdownOverlayView</name>
    <message>
        <source>Starting in %1 s</source>
        <translation>%1 秒後開始</translation>
    </message>
</context>
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>資料庫檔案已損壞，無法開啟。您可以將其另存為 %1，並使用一個新的空資料庫開始。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>保留損壞的檔案並新建資料庫</translation>
    </message>
</context>
<context>
    <name>DeleteAccountDialog</name>
    <message>
        <source>Delete Account</source>
        <translation>刪除帳號</translation>
    </message>
    <message>
        <source>This action cannot be undone. Your account and all associated cloud data, including your scripts, will be permanently deleted.</source>
        <translation>此操作不可撤銷。您的帳號及其關聯的所有雲端數據（包括文稿）都將被永久刪除。</translation>
    </message>
    <message>
        <source>I understand deletion is irreversible</source>
        <translation>我已了解刪除後不可恢復</translation>
    </message>
    <message>
        <source>Type DELETE to confirm:</source>
        <translation>請輸入 DELETE 以確認：</translation>
    </message>
    <message>
        <source>Deleting account. Please do not close the app...</source>
        <translation>正在刪除帳號，請勿關閉應用...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete Permanently</source>
        <translation>永久刪除</translation>
    </message>
    <message>
        <source>Delete account failed: </source>
        <translation>刪除帳號失敗：</translation>
    </message>
    <message>
        <source>Account deleted.</source>
        <translation>帳號已刪除。</translation>
    </message>
    <message>
        <source>Account deleted, but some local data could not be cleared: </source>
        <translation>帳號已刪除，但部分本機資料未能清除：</translation>
    </message>
</context>
<context>
    <name>DeleteAccountTile</name>
    <message>
        <source>Delete Account</source>
        <translation>刪除帳號</translation>
    </message>
    <message>
        <source>Permanently delete your account and cloud data</source>
        <translation>永久刪除帳號與雲端數據</translation>
    </message>
</context>
<context>
    <name>DesktopAccountSection</name>
    <message>
        <source>Sign in</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>帳戶</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>退出登錄</translation>
    </message>
</context>
<context>
    <name>DesktopHomeShell</name>
    <message>
        <source>Expand sidebar</source>
        <translation>展開側邊欄</translation>
    </message>
    <message>
        <source>Collapse sidebar</source>
        <translation>收合側邊欄</translation>
    </message>
</context>
<context>
    <name>DesktopScriptDetailCard</name>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>字數</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行數</translation>
    </message>
    <message>
        <source>Est. Time</source>
        <translation>預計時長</translation>
    </message>
</context>
<context>
    <name>DesktopScriptLibrary</name>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>導入文件</translation>
    </message>
    <message>
        <source>Search scripts</source>
        <translation>搜尋文稿</translation>
    </message>
    <message>
        <source>No matching scripts</source>
        <translation>沒有匹配的文稿</translation>
    </message>
    <message>
        <source>Failed to load scripts</source>
        <translation>文稿載入失敗</translation>
    </message>
</context>
<context>
    <name>DesktopSettingsPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>DocumentImport</name>
    <message>
        <source>The selected file could not be accessed. Choose it again and grant file access.</source>
        <translation>無法存取所選檔案。請重新選擇並授權檔案存取。</translation>
    </message>
    <message>
        <source>Import Failed: %1</source>
        <translation>導入失敗: %1</translation>
    </message>
    <message>
        <source>File imported successfully</source>
        <translation>文件導入成功</translation>
    </message>
    <message>
        <source>Documents (%1)</source>
        <translation>文件 (%1)</translation>
    </message>
</context>
<context>
    <name>DynamicTextView</name>
    <message>
        <source>No text content</source>
        <translation>沒有文字內容</translation>
    </message>
</context>
<context>
    <name>EmptyLibraryView</name>
    <message>
        <source>No Scripts Yet</source>
        <translation>還沒有文稿</translation>
    </message>
    <message>
        <source>Create First Script</source>
        <translation>建立第一個文稿</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>導入文件</translation>
    </message>
</context>
<context>
    <name>ExportFormatDialog</name>
    <message>
        <source>Export Script</source>
        <translation>導出文稿</translation>
    </message>
    <message>
        <source>Select Export Format</source>
        <translation>選擇導出格式</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsBlock</name>
    <message>
        <source>Theme Mode</source>
        <translation>主題模式</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Light Mode</source>
        <translation>淺色模式</translation>
    </message>
    <message>
        <source>Dark Mode</source>
        <translation>深色模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
</context>
<context>
    <name>GoogleLoopbackSignIn</name>
    <message>
        <source>Sign-in was canceled. You can close this page and return to Oratelle.</source>
        <translation>登入已取消。您可以關閉此頁面並返回 Oratelle。</translation>
    </message>
    <message>
        <source>Signed in. You can close this page and return to Oratelle.</source>
        <translation>已登入。您可以關閉此頁面並返回 Oratelle。</translation>
    </message>
</context>
<context>
    <name>HomeActions</name>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>確定要刪除</translation>
    </message>
    <message>
        <source>?</source>
        <translation>嗎?</translation>
    </message>
    <message>
        <source>Delete Script</source>
        <translation>刪除文稿</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>The script could not be deleted: %1</source>
        <translation>無法刪除文稿: %1</translation>
    </message>
</context>
<context>
    <name>ImportProgressDialog</name>
    <message>
        <source>Import File</source>
        <translation>導入文件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Importing %1…</source>
        <translation>正在導入 %1…</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>第 %1 頁，共 %2 頁</translation>
    </message>
</context>
<context>
    <name>ImportedText</name>
    <message>
        <source>Text received. The import will open once the current session ends</source>
        <translation>已收到所選文字，將在目前進行中的作業結束後開啟匯入</translation>
    </message>
    <message>
        <source>Your script list is still loading. The imported text is kept — please try again shortly</source>
        <translation>文稿列表尚未載入完成，待匯入文字已保留，請稍後重試</translation>
    </message>
    <message>
        <source>Import now</source>
        <translation>繼續匯入</translation>
    </message>
    <message>
        <source>Save failed: %1. Your edits stay in the editor</source>
        <translation>儲存失敗: %1，你編輯的內容仍保留在編輯器中</translation>
    </message>
    <message>
        <source>Share import failed: %1</source>
        <translation>分享導入失敗: %1</translation>
    </message>
    <message>
        <source>Only plain text, TXT, and Markdown shares are supported for now</source>
        <translation>暫僅支援純文本、TXT 和 Markdown 分享</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Sign In</source>
        <comment>page title</comment>
        <translation>登錄</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>page title</comment>
        <translation>註冊帳號</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>信箱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>忘記密碼?</translation>
    </message>
    <message>
        <source>Sign In</source>
        <comment>button</comment>
        <translation>登入</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>button</comment>
        <translation>註冊</translation>
    </message>
    <message>
        <source>No account? Sign up</source>
        <translation>沒有帳號？去註冊</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>已有帳號？去登入</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>或</translation>
    </message>
    <message>
        <source>Sign in with Google</source>
        <translation>使用 Google 登錄</translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation>使用 Apple 登錄</translation>
    </message>
    <message>
        <source>Please enter email</source>
        <translation>請輸入信箱</translation>
    </message>
    <message>
        <source>Invalid email format</source>
        <translation>信箱格式不正確</translation>
    </message>
    <message>
        <source>Please enter password</source>
        <translation>請輸入密碼</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密碼至少需 6 位</translation>
    </message>
    <message>
        <source>Sign-up request submitted. If this email is not registered, you&apos;ll receive a verification email.</source>
        <translation>註冊申請已提交！如果該信箱未被註冊，您將收到驗證郵件。</translation>
    </message>
    <message>
        <source>Signed up successfully</source>
        <translation>註冊成功</translation>
    </message>
    <message>
        <source>Signed in successfully</source>
        <translation>登錄成功</translation>
    </message>
    <message>
        <source>Resend verification</source>
        <translation>重發驗證信</translation>
    </message>
    <message>
        <source>Send failed: </source>
        <translation>發送失敗: </translation>
    </message>
    <message>
        <source>Verification email resent</source>
        <translation>已重新發送驗證郵件</translation>
    </message>
    <message>
        <source>Sign in failed: </source>
        <translation>登錄失敗: </translation>
    </message>
    <message>
        <source>Sign up failed: </source>
        <translation>註冊失敗: </translation>
    </message>
    <message>
        <source>Please enter your email to reset password</source>
        <translation>請輸入信箱以重設密碼</translation>
    </message>
    <message>
        <source>If this email is registered, you&apos;ll receive a password reset email. Please check inbox and spam.</source>
        <translation>如果該信箱已註冊，您將收到重設密碼郵件，請檢查收件箱和垃圾郵件</translation>
    </message>
</context>
<context>
    <name>MenuLabels</name>
    <message>
        <source>About Oratelle</source>
        <translation>關於 Oratelle</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Quit Oratelle</source>
        <translation>結束 Oratelle</translation>
    </message>
    <message>
        <source>File</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>建立文稿</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>開啟…</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪下</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>拷貝</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>貼上</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>Prompter</source>
        <translation>提詞器</translation>
    </message>
    <message>
        <source>Start/Pause</source>
        <translation>開始/暫停</translation>
    </message>
    <message>
        <source>Exit Prompter</source>
        <translation>退出提詞器</translation>
    </message>
    <message>
        <source>Rewind 15 Seconds</source>
        <translation>倒退 15 秒</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>放大字型</translation>
    </message>
    <message>
        <source>Decrease Font Size</source>
        <translation>縮小字型</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>視窗</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>縮到最小</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>關閉視窗</translation>
    </message>
    <message>
        <source>Keep Main Window on Top</source>
        <translation>主視窗恆常置頂</translation>
    </message>
    <message>
        <source>Dock to Top of Screen</source>
        <translation>貼齊螢幕頂部</translation>
    </message>
    <message>
        <source>Restore Window</source>
        <translation>還原視窗</translation>
    </message>
    <message>
        <source>Output Window Click-through</source>
        <translation>輸出視窗內文穿透</translation>
    </message>
</context>
<context>
    <name>MicrophoneExplanationDialog</name>
    <message>
        <source>Microphone access needed</source>
        <translation>需要使用麥克風</translation>
    </message>
    <message>
        <source>Oratelle needs microphone access for %1. It is only enabled when you tap the related feature and is not collected in the background.</source>
        <translation>Oratelle 需要使用麥克風，用於%1。僅在你主動點擊相關功能時啟用，不會在背景持續採集。</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>暫不</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
</context>
<context>
    <name>MirrorModeLabel</name>
    <message>
        <source>Script: normal</source>
        <translation>台詞：正常</translation>
    </message>
    <message>
        <source>Script: horizontal mirror</source>
        <translation>台詞：左右鏡像</translation>
    </message>
    <message>
        <source>Script: vertical mirror</source>
        <translation>台詞：上下鏡像</translation>
    </message>
</context>
<context>
    <name>PasswordRecoveryListener</name>
    <message>
        <source>This link could not be used: %1</source>
        <translation>無法使用此連結：%1</translation>
    </message>
</context>
<context>
    <name>PersonalInformationPage</name>
    <message>
        <source>Collected / Shared Personal Information</source>
        <translation>收集/共享個人資訊清單</translation>
    </message>
    <message>
        <source>The lists below only cover information that this build may actually collect or share;</source>
        <translation>以下內容僅列出目前版本實際會收集或共享的資訊；</translation>
    </message>
    <message>
        <source>Collected personal information</source>
        <translation>已收集個人資訊清單</translation>
    </message>
    <message>
        <source>Scripts, titles, descriptions, tags, imported/exported files, and local app settings are stored on your device by default.</source>
        <translation>稿件、標題、描述、標籤、匯入 / 匯出檔案與本機應用設定預設儲存在您的裝置上。</translation>
    </message>
    <message>
        <source>Account details such as your sign-in email, user ID, and authorization status are used for sign-in, authentication, and account management.</source>
        <translation>帳號資訊（如登入電子郵件、使用者 ID 與授權狀態）用於登入、身分驗證與帳號管理。</translation>
    </message>
    <message>
        <source>Cloud-synced content and the account identifiers needed for sync are processed only when you enable cloud sync.</source>
        <translation>雲端同步內容與同步所需的帳號識別碼，僅在您主動開啟雲端同步時處理。</translation>
    </message>
    <message>
        <source>Support contact details, such as the email address and message content you send us, are used to reply to questions and requests.</source>
        <translation>支援聯絡資訊（如您寄信時提供的電子郵件地址與郵件內容）用於回覆問題與處理請求。</translation>
    </message>
    <message>
        <source>Device and usage information, such as app version, basic device details, and feature usage, are used for troubleshooting, statistics, and product improvement.</source>
        <translation>裝置與使用資訊（如 App 版本、基本裝置資訊與功能使用情況）用於疑難排解、統計與產品改進。</translation>
    </message>
    <message>
        <source>Shared with third parties</source>
        <translation>與第三方共享個人資訊清單</translation>
    </message>
    <message>
        <source>Supabase: used for account authentication, cloud sync, and cloud data storage.</source>
        <translation>Supabase：用於帳號驗證、雲端同步與雲端資料儲存。</translation>
    </message>
    <message>
        <source>: used for anonymous analytics, feature statistics, crash troubleshooting, and performance monitoring.</source>
        <translation>：用於匿名分析、功能統計、當機排查與效能監測。</translation>
    </message>
    <message>
        <source>Google / Apple sign-in services: used to complete third-party account authorization.</source>
        <translation>Google / Apple 登入服務：用於完成第三方帳號授權登入。</translation>
    </message>
    <message>
        <source>We do not sell your personal information. If you use only the offline local prompting features, the related data usually stays on your device.</source>
        <translation>我們不會出售您的個人資訊。若您僅離線使用本機提詞功能，相關資料通常會保留在裝置內。</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>文稿進度：第 %1 段，共 %2 段</translation>
    </message>
</context>
<context>
    <name>PrompterBars</name>
    <message>
        <source>Close output</source>
        <translation>關閉輸出</translation>
    </message>
    <message>
        <source>Listening — follow active</source>
        <translation>聽讀中 — 跟讀進行中</translation>
    </message>
    <message>
        <source>Idle — not listening</source>
        <translation>閒置 — 未在跟讀</translation>
    </message>
    <message>
        <source>Connection interrupted — showing the last frame</source>
        <translation>連線暫時中斷 · 顯示的是最後一幀</translation>
    </message>
    <message>
        <source>Keep main window on top</source>
        <translation>主視窗恆常置頂</translation>
    </message>
    <message>
        <source>Restore window</source>
        <translation>還原視窗</translation>
    </message>
    <message>
        <source>Dock to top of screen (under camera)</source>
        <translation>貼齊螢幕頂部（鏡頭正下方）</translation>
    </message>
    <message>
        <source>Prompter output</source>
        <translation>提詞輸出</translation>
    </message>
    <message>
        <source>Switch output destination</source>
        <translation>切換輸出目的地</translation>
    </message>
    <message>
        <source>Edit Script</source>
        <translation>編輯文稿</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>More controls</source>
        <translation>更多控制</translation>
    </message>
    <message>
        <source>Reset floating window position</source>
        <translation>重置浮動視窗位置</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Rewind 15s</source>
        <translation>倒退15秒</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Decrease Font Size</source>
        <translation>減小字號</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>增大字號</translation>
    </message>
    <message>
        <source>Font size: %1 pt</source>
        <translation>字級：%1 pt</translation>
    </message>
</context>
<context>
    <name>PrompterBehaviorSettingsBlock</name>
    <message>
        <source>Mirror Mode</source>
        <translation>鏡像模式</translation>
    </message>
    <message>
        <source>Flip the script for a teleprompter glass. Camera previews stay unflipped.</source>
        <translation>翻轉台詞以適配提詞器玻璃，攝影機預覽保持正常方向</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>左右鏡像</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>上下鏡像</translation>
    </message>
    <message>
        <source>Keep screen on while listening</source>
        <translation>聽讀時常亮</translation>
    </message>
    <message>
        <source>Prevent the screen from sleeping during listening</source>
        <translation>聽讀中保持螢幕常亮</translation>
    </message>
    <message>
        <source>Keep main window on top</source>
        <translation>主視窗恆常置頂</translation>
    </message>
    <message>
        <source>Keep the prompter window above other windows, including full-screen apps</source>
        <translation>提詞視窗保持在其他視窗（含全螢幕應用）之上</translation>
    </message>
    <message>
        <source>Output Window</source>
        <translation>輸出視窗</translation>
    </message>
    <message>
        <source>Floating Window Background</source>
        <translation>懸浮視窗背景不透明度</translation>
    </message>
    <message>
        <source>Applies to the floating output window only; external displays always use an opaque background.</source>
        <translation>僅作用於輸出懸浮視窗的背景；外接螢幕一律為不透明背景。</translation>
    </message>
    <message>
        <source>Click-through body on output window</source>
        <translation>輸出視窗內文滑鼠穿透</translation>
    </message>
    <message>
        <source>Clicks on the text body fall through to windows below; the top and bottom toolbars stay draggable and clickable</source>
        <translation>內文點擊落到下層視窗；頂部與底部工具列仍可拖動與操作</translation>
    </message>
</context>
<context>
    <name>PrompterCompactControls</name>
    <message>
        <source>Decrease Font Size</source>
        <translation>減小字號</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>增大字號</translation>
    </message>
</context>
<context>
    <name>PrompterKeyHint</name>
    <message>
        <source>Space  Pause   ←  Rewind   Esc  Exit   Move the pointer to the edge to show controls</source>
        <translation>空白鍵  暫停   ←  後退   Esc  退出   移動滑鼠到邊緣顯示控制條</translation>
    </message>
</context>
<context>
    <name>PrompterOutput</name>
    <message>
        <source>Couldn’t change prompter output</source>
        <translation>無法切換提詞輸出</translation>
    </message>
    <message>
        <source>External display disconnected. Output moved to this computer.</source>
        <translation>外接顯示器已中斷連線，輸出已移至這台電腦。</translation>
    </message>
    <message>
        <source>Prompter output closed unexpectedly.</source>
        <translation>提詞輸出意外關閉。</translation>
    </message>
    <message>
        <source>The main window moved onto the output display, so the prompter returned to the floating window.</source>
        <translation>主視窗移到了輸出螢幕，提詞輸出已自動回到浮動視窗。</translation>
    </message>
    <message>
        <source>Prompter output is temporarily unresponsive.</source>
        <translation>提詞輸出暫時無回應。</translation>
    </message>
    <message>
        <source>Unable to connect to the prompter output.</source>
        <translation>無法連線到提詞器輸出。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Close output</source>
        <translation>關閉輸出</translation>
    </message>
    <message>
        <source>Return to output selection</source>
        <translation>返回輸出選擇</translation>
    </message>
    <message>
        <source>Connecting to prompter output…</source>
        <translation>正在連線到提詞器輸出…</translation>
    </message>
    <message>
        <source>Listening</source>
        <translation>聽讀中</translation>
    </message>
    <message>
        <source>Recognition: </source>
        <translation>識別語言：</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>後退 10 秒</translation>
    </message>
    <message>
        <source>Smaller text</source>
        <translation>縮小文字</translation>
    </message>
    <message>
        <source>Font size: </source>
        <translation>字級：</translation>
    </message>
    <message>
        <source>Larger text</source>
        <translation>放大文字</translation>
    </message>
    <message>
        <source>Switch output destination</source>
        <translation>切換輸出目的地</translation>
    </message>
    <message>
        <source>Reset floating window position</source>
        <translation>重置浮動視窗位置</translation>
    </message>
    <message>
        <source>Click-through enabled</source>
        <translation>內文滑鼠穿透中</translation>
    </message>
    <message>
        <source>Connection interrupted — showing the last frame</source>
        <translation>連線暫時中斷 · 顯示的是最後一幀</translation>
    </message>
    <message>
        <source>Move window left</source>
        <translation>向左移動視窗</translation>
    </message>
    <message>
        <source>Move window right</source>
        <translation>向右移動視窗</translation>
    </message>
    <message>
        <source>Move window up</source>
        <translation>向上移動視窗</translation>
    </message>
    <message>
        <source>Move window down</source>
        <translation>向下移動視窗</translation>
    </message>
    <message>
        <source>Drag to move the window. When focused, press arrow keys to nudge it 10 pt, or use Ctrl+arrow keys.</source>
        <translation>拖曳可移動視窗。聚焦後用方向鍵每次微調 10 pt，也可用 Ctrl+方向鍵。</translation>
    </message>
    <message>
        <source>Move prompter window</source>
        <translation>移動提詞器視窗</translation>
    </message>
    <message>
        <source>Increase window width</source>
        <translation>增加視窗寬度</translation>
    </message>
    <message>
        <source>Decrease window width</source>
        <translation>減小視窗寬度</translation>
    </message>
    <message>
        <source>Increase window height</source>
        <translation>增加視窗高度</translation>
    </message>
    <message>
        <source>Decrease window height</source>
        <translation>減小視窗高度</translation>
    </message>
    <message>
        <source>Drag to resize the window. When focused, use arrow keys to adjust its width or height by 10 pt.</source>
        <translation>拖曳可調整視窗大小。聚焦後用方向鍵每次調整寬度或高度 10 pt。</translation>
    </message>
    <message>
        <source>Resize prompter window</source>
        <translation>調整提詞器視窗大小</translation>
    </message>
</context>
<context>
    <name>PrompterOutputPicker</name>
    <message>
        <source>Choose a display</source>
        <translation>選擇顯示器</translation>
    </message>
    <message>
        <source>Prompter output</source>
        <translation>提詞輸出</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>上次使用</translation>
    </message>
    <message>
        <source>Free-floating window</source>
        <translation>自由浮動視窗</translation>
    </message>
    <message>
        <source>No external display detected</source>
        <translation>未偵測到外接顯示器</translation>
    </message>
    <message>
        <source>External display</source>
        <translation>外接顯示器</translation>
    </message>
    <message>
        <source>Close output</source>
        <translation>關閉輸出</translation>
    </message>
    <message>
        <source>Prompter output uses a dark reading mode for on-camera legibility.</source>
        <translation>提詞輸出使用深色閱讀模式，便於拍攝時清晰閱讀。</translation>
    </message>
    <message>
        <source>Desktops &amp; full-screen</source>
        <translation>桌面與全螢幕</translation>
    </message>
    <message>
        <source>Only the current desktop</source>
        <translation>僅目前桌面</translation>
    </message>
    <message>
        <source>The floating window stays on the desktop where it was opened. This is the default.</source>
        <translation>浮動視窗只停留在開啟它的那個桌面。這是預設選項。</translation>
    </message>
    <message>
        <source>All desktops</source>
        <translation>跟隨所有桌面</translation>
    </message>
    <message>
        <source>The floating window follows you when you switch between desktops.</source>
        <translation>切換桌面時，浮動視窗會跟著你一起移動。</translation>
    </message>
    <message>
        <source>All desktops + above full-screen apps</source>
        <translation>跟隨所有桌面 + 顯示在全螢幕應用程式之上</translation>
    </message>
    <message>
        <source>The floating window also stays visible on top of full-screen apps.</source>
        <translation>浮動視窗在全螢幕應用程式上方也保持可見。</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>已選擇</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>未選擇</translation>
    </message>
    <message>
        <source>Click-through</source>
        <translation>內文穿透</translation>
    </message>
    <message>
        <source>Click-through text body</source>
        <translation>內文滑鼠穿透</translation>
    </message>
    <message>
        <source>Clicks on the text body fall through to windows below; the top and bottom toolbars stay draggable and clickable</source>
        <translation>內文點擊穿透到下層視窗；頂部與底部工具列仍可拖動、操作</translation>
    </message>
    <message>
        <source>Couldn’t load displays</source>
        <translation>無法載入顯示器</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Couldn’t change prompter output</source>
        <translation>無法切換提詞輸出</translation>
    </message>
    <message>
        <source>While on, the body cannot be dragged to re-anchor; press %1 to turn off, or use the main window</source>
        <translation>開啟後內文不可拖動重新定位；按 %1 暫時關閉，或回主視窗操作</translation>
    </message>
</context>
<context>
    <name>PrompterStartControls</name>
    <message>
        <source>Dismiss</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Record Video</source>
        <translation>錄影</translation>
    </message>
    <message>
        <source>Voice Follow</source>
        <translation>開始跟讀</translation>
    </message>
    <message>
        <source>Getting ready…</source>
        <translation>正在準備…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>正在啟動…</translation>
    </message>
    <message>
        <source>Speech model not installed. Put model.int8.onnx and tokens.txt into this folder, then press Retry:</source>
        <translation>未安裝語音模型。請把 model.int8.onnx 和 tokens.txt 放進下面的資料夾，然後點「重試」：</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>No audio input device available. Connect or enable a microphone, then press Retry.</source>
        <translation>沒有可用的音訊輸入裝置。請連接或啟用麥克風，然後點「重試」。</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>Sound settings</source>
        <translation>聲音設定</translation>
    </message>
</context>
<context>
    <name>PrompterTextSettingsBlock</name>
    <message>
        <source>Default</source>
        <translation>預設</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字體大小</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行高</translation>
    </message>
    <message>
        <source>Reading Band Position</source>
        <translation>閱讀帶位置</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>頂部</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中部</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>底部</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>進階</translation>
    </message>
    <message>
        <source>Minimum reached</source>
        <translation>已到最小值</translation>
    </message>
    <message>
        <source>Maximum reached</source>
        <translation>已到最大值</translation>
    </message>
    <message>
        <source>Max Line Width</source>
        <translation>最大行寬</translation>
    </message>
    <message>
        <source>Cap the text block width (in % of the window width)</source>
        <translation>限制文字區塊寬度（佔視窗寬度的百分比）</translation>
    </message>
    <message>
        <source>Side Margins</source>
        <translation>左右邊距</translation>
    </message>
    <message>
        <source>Minimum space between text and window edges</source>
        <translation>文字與視窗左右邊緣的最小間距</translation>
    </message>
    <message>
        <source>Letter Spacing</source>
        <translation>字距</translation>
    </message>
    <message>
        <source>Paragraph Spacing</source>
        <translation>段距</translation>
    </message>
    <message>
        <source>Compact</source>
        <translation>緊湊</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Loose</source>
        <translation>寬鬆</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>對齊</translation>
    </message>
    <message>
        <source>Start (Left)</source>
        <translation>起始（左對齊）</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>置中</translation>
    </message>
</context>
<context>
    <name>QuickEdit</name>
    <message>
        <source>No script selected</source>
        <translation>未選擇文稿</translation>
    </message>
    <message>
        <source>Edit Script</source>
        <translation>編輯文稿</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>內容</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>QuickScriptEditorDialog</name>
    <message>
        <source>Pending Save</source>
        <translation>待保存</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>已保存</translation>
    </message>
    <message>
        <source>Save failed: unknown_error. Your edits stay in the editor</source>
        <translation>儲存失敗: unknown_error，你編輯的內容仍保留在編輯器中</translation>
    </message>
</context>
<context>
    <name>RecentRecordingsPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>RecentRecordingsSection</name>
    <message>
        <source>Saved to gallery</source>
        <translation>相簿已儲存</translation>
    </message>
    <message>
        <source>In app only, not saved to gallery</source>
        <translation>僅保存在 App 內，未存入相簿</translation>
    </message>
    <message>
        <source>System Gallery</source>
        <translation>系統相簿</translation>
    </message>
    <message>
        <source>Retry saving to gallery</source>
        <translation>重試存入相簿</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>Unable to open this recording file.</source>
        <translation>無法打開該錄影文件</translation>
    </message>
    <message>
        <source>Could not save to gallery: </source>
        <translation>存入相簿失敗：</translation>
    </message>
    <message>
        <source>No recent recordings</source>
        <translation>暫無最近錄影</translation>
    </message>
    <message>
        <source>Recent Recordings</source>
        <translation>最近錄影</translation>
    </message>
    <message>
        <source>No permission to save to the gallery.</source>
        <translation>沒有相簿寫入權限。</translation>
    </message>
</context>
<context>
    <name>ResetPasswordDialog</name>
    <message>
        <source>Reset Password</source>
        <translation>重設密碼</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密碼</translation>
    </message>
    <message>
        <source>Confirm New Password</source>
        <translation>確認新密碼</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Submitting...</source>
        <translation>提交中...</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密碼至少需要 6 位</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>兩次輸入的密碼不一致</translation>
    </message>
    <message>
        <source>Password updated. Please sign in with your new password.</source>
        <translation>密碼已更新，請使用新密碼登入</translation>
    </message>
    <message>
        <source>Update failed: </source>
        <translation>更新失敗: </translation>
    </message>
</context>
<context>
    <name>ScriptEditorScreen</name>
    <message>
        <source>Edit Script</source>
        <translation>編輯文稿</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新建文稿</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>導入文件</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>內容</translation>
    </message>
    <message>
        <source>Description (Optional)</source>
        <translation>描述 (可選)</translation>
    </message>
    <message>
        <source>Pending Save</source>
        <translation>待保存</translation>
    </message>
    <message>
        <source>Unsaved Draft</source>
        <translation>未保存草稿</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>已保存</translation>
    </message>
    <message>
        <source>Please enter a title</source>
        <translation>請輸入標題</translation>
    </message>
    <message>
        <source>Please enter content</source>
        <translation>請輸入內容</translation>
    </message>
    <message>
        <source>Discard changes?</source>
        <translation>放棄修改？</translation>
    </message>
    <message>
        <source>The script has been modified. Are you sure you want to discard your changes?</source>
        <translation>文稿內容已修改，確定要放棄本次修改嗎？</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放棄修改</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save and Exit</source>
        <translation>儲存並退出</translation>
    </message>
    <message>
        <source>Save failed: %1. Your edits stay in the editor</source>
        <translation>儲存失敗: %1，你編輯的內容仍保留在編輯器中</translation>
    </message>
</context>
<context>
    <name>ScriptExport</name>
    <message>
        <source>Export Failed: %1</source>
        <translation>導出失敗: %1</translation>
    </message>
    <message>
        <source>Export Successful</source>
        <translation>導出成功</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>部分文字無法準備語音跟隨，請檢查文稿和辨識語言。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>文稿準備失敗，請重試。</translation>
    </message>
</context>
<context>
    <name>ScriptLoadErrorView</name>
    <message>
        <source>Failed to load scripts</source>
        <translation>文稿載入失敗</translation>
    </message>
    <message>
        <source>Couldn&apos;t read your scripts. Try again, or restart the app if the problem persists.</source>
        <translation>無法讀取本機文稿，請重試。若問題持續，請重新開啟應用程式。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>導入文件</translation>
    </message>
</context>
<context>
    <name>ScriptRowDelegate</name>
    <message>
        <source>More controls</source>
        <translation>更多控制</translation>
    </message>
</context>
<context>
    <name>ScriptStats</name>
    <message>
        <source>Characters</source>
        <translation>字數</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行數</translation>
    </message>
    <message>
        <source>Est. Time</source>
        <translation>預計時長</translation>
    </message>
</context>
<context>
    <name>SettingsDialogs</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Theme Mode</source>
        <translation>主題模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Auto-select based on system language or the current script</source>
        <translation>根據系統語言或目前文稿自動選擇</translation>
    </message>
    <message>
        <source>Speech Recognition Language</source>
        <translation>語音識別語言</translation>
    </message>
    <message>
        <source>Recording Quality</source>
        <translation>錄影畫質</translation>
    </message>
    <message>
        <source>Enable Cloud Sync</source>
        <translation>開啟雲同步</translation>
    </message>
    <message>
        <source>By enabling cloud sync, your scripts will be encrypted and stored on our servers.</source>
        <translation>開啟雲同步後，你的文稿將加密儲存在我們的伺服器上。</translation>
    </message>
    <message>
        <source>We will NOT share your data with third parties.</source>
        <translation>我們不會與第三方共享你的資料。</translation>
    </message>
    <message>
        <source>You can delete all cloud data at any time from Settings.</source>
        <translation>你可以隨時在設定中刪除所有雲端資料。</translation>
    </message>
    <message>
        <source>View Privacy Policy</source>
        <translation>查看隱私政策</translation>
    </message>
    <message>
        <source>Agree &amp; Enable</source>
        <translation>同意並開啟</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>刪除雲端數據</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all your cloud data? This action cannot be undone.</source>
        <translation>確定要刪除所有雲端數據嗎？此操作無法撤銷。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>重設設定</translation>
    </message>
    <message>
        <source>Are you sure you want to reset all settings?</source>
        <translation>確定要重設所有設定嗎？</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重設</translation>
    </message>
</context>
<context>
    <name>SettingsLabels</name>
    <message>
        <source>Follow System</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日語</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Auto (Not detected, using: </source>
        <translation>自動（未識別，當前使用：</translation>
    </message>
    <message>
        <source>)</source>
        <comment>closes the not-detected form</comment>
        <translation>）</translation>
    </message>
    <message>
        <source>Auto (Current script: </source>
        <translation>自動（當前腳本：</translation>
    </message>
    <message>
        <source>)</source>
        <comment>closes the current-script form</comment>
        <translation>）</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Light Mode</source>
        <translation>淺色模式</translation>
    </message>
    <message>
        <source>Dark Mode</source>
        <translation>深色模式</translation>
    </message>
    <message>
        <source>Smallest files with the broadest device compatibility.</source>
        <translation>檔案最小，裝置相容性最廣。</translation>
    </message>
    <message>
        <source>Safer default for most devices and front cameras.</source>
        <translation>適合大多數裝置與前置鏡頭的穩妥預設值。</translation>
    </message>
    <message>
        <source>Higher resolution with a more balanced stability tradeoff.</source>
        <translation>更高解析度，同時兼顧穩定性。</translation>
    </message>
    <message>
        <source>Up to 4K 60Hz. Falls back automatically if the device cannot keep up.</source>
        <translation>最高 4K 60Hz。裝置跟不上時自動降級。</translation>
    </message>
    <message>
        <source>Recommended: records at the highest quality available and falls back automatically when needed.</source>
        <translation>推薦：優先使用可用的最高錄製規格，必要時自動降級。</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>重設設定</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>帳號</translation>
    </message>
    <message>
        <source>Recent Recordings</source>
        <translation>最近錄影</translation>
    </message>
    <message>
        <source>View recent videos and save status</source>
        <translation>查看最近的影片及儲存狀態</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>顯示設定</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字體大小</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行高</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外觀設定</translation>
    </message>
    <message>
        <source>Theme Mode</source>
        <translation>主題模式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>語音設定</translation>
    </message>
    <message>
        <source>Speech Recognition Language</source>
        <translation>語音識別語言</translation>
    </message>
    <message>
        <source>Teleprompter Playback</source>
        <translation>提詞運行</translation>
    </message>
    <message>
        <source>Keep screen on while listening</source>
        <translation>聆聽時保持螢幕常亮</translation>
    </message>
    <message>
        <source>Prevent the screen from sleeping during listening</source>
        <translation>聆聽期間防止螢幕休眠</translation>
    </message>
    <message>
        <source>Recording Quality</source>
        <translation>錄影畫質</translation>
    </message>
    <message>
        <source>Advanced Audio Processing</source>
        <translation>進階音訊處理</translation>
    </message>
    <message>
        <source>Optional audio tuning for specific devices or environments.</source>
        <translation>針對特定裝置或環境的可選音訊調整。</translation>
    </message>
    <message>
        <source>Cloud Sync</source>
        <translation>雲同步</translation>
    </message>
    <message>
        <source>Sync your scripts across devices</source>
        <translation>跨設備同步您的文稿</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>刪除雲端數據</translation>
    </message>
    <message>
        <source>Remove all your data from our servers</source>
        <translation>從服務器刪除您的所有數據</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支援</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>回饋問題</translation>
    </message>
    <message>
        <source>Share with Friends</source>
        <translation>分享給朋友們</translation>
    </message>
    <message>
        <source>Recommend Oratelle to others</source>
        <translation>把 Oratelle 推薦給朋友</translation>
    </message>
    <message>
        <source>Rate Us</source>
        <translation>給我們評分</translation>
    </message>
    <message>
        <source>Leave a review on the store</source>
        <translation>在商店留下評價</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>會聽你說話的語音跟隨提詞器</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隱私政策</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>使用條款</translation>
    </message>
</context>
<context>
    <name>SettingsSection</name>
    <message>
        <source>Account</source>
        <translation>帳戶</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Prompter Text</source>
        <translation>提詞文字</translation>
    </message>
    <message>
        <source>Prompter Behavior</source>
        <translation>提詞運行</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>語音設定</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快速鍵</translation>
    </message>
    <message>
        <source>Cloud Sync</source>
        <translation>雲同步</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Some settings could not be read and were reset to their defaults. What was stored is kept in %1.</source>
        <translation>部分設定無法讀取，已恢復為預設值。原本儲存的內容保留在 %1。</translation>
    </message>
</context>
<context>
    <name>ShareSheetDialog</name>
    <message>
        <source>The file could not be opened: no application on this computer opens it. It is saved at %1</source>
        <translation>無法開啟該檔案：這台電腦上沒有可以開啟它的應用程式。檔案已儲存在 %1</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>另存新檔…</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>“%1” exported as PDF</source>
        <translation>「%1」已導出為 PDF</translation>
    </message>
    <message>
        <source>“%1” exported as Markdown</source>
        <translation>「%1」已導出為 Markdown</translation>
    </message>
    <message>
        <source>“%1” exported as plain text</source>
        <translation>「%1」已導出為純文字</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 個字元</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
</context>
<context>
    <name>ShortcutSettingsSection</name>
    <message>
        <source>Customize teleprompter shortcuts. Click a field, then press a key combination.</source>
        <translation>自訂提詞器快速鍵。點擊欄位後按下新的組合鍵。</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>恢復預設值</translation>
    </message>
    <message>
        <source>Start / Pause</source>
        <translation>開始 / 暫停</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>回退</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Increase font size</source>
        <translation>放大字體</translation>
    </message>
    <message>
        <source>Decrease font size</source>
        <translation>縮小字體</translation>
    </message>
    <message>
        <source>Press a key…</source>
        <translation>請按下按鍵…</translation>
    </message>
    <message>
        <source>Ctrl + Q/W is reserved by the system</source>
        <translation>Ctrl + Q/W 是系統保留快速鍵</translation>
    </message>
    <message>
        <source>This combination can&apos;t be used</source>
        <translation>無法使用此組合鍵</translation>
    </message>
    <message>
        <source>This shortcut is already in use</source>
        <translation>此快速鍵已被使用</translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Sign Out</source>
        <translation>退出登錄</translation>
    </message>
    <message>
        <source>Are you sure you want to sign out?</source>
        <translation>確定要退出登錄嗎？</translation>
    </message>
    <message>
        <source>Recommended when switching accounts to avoid data conflicts. (Your cloud data is safe)</source>
        <translation>切換帳號時建議清空本地數據，避免數據混亂（您的雲端數據是安全的）</translation>
    </message>
    <message>
        <source>Also clear local scripts (Cloud data kept)</source>
        <translation>同時清空本地文稿 (雲端保留)</translation>
    </message>
    <message>
        <source>Remove all scripts from this device. Cloud data will remain safe.</source>
        <translation>刪除設備上的所有文稿數據，雲端同步的腳本不會丟失</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>SpeechRecognition</name>
    <message>
        <source>Speech recognition could not be started. Press Retry to try again.</source>
        <translation>無法啟動語音辨識。請點「重試」再試一次。</translation>
    </message>
    <message>
        <source>Speech recognition stopped unexpectedly. Press Retry to start it again.</source>
        <translation>語音辨識意外停止。請點「重試」重新開始。</translation>
    </message>
</context>
<context>
    <name>SpeechSettingsBlock</name>
    <message>
        <source>Speech Recognition Language</source>
        <translation>語音識別語言</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日語</translation>
    </message>
    <message>
        <source>Advanced Audio Processing</source>
        <translation>進階音訊處理</translation>
    </message>
</context>
<context>
    <name>StartupGate</name>
    <message>
        <source>Initializing...</source>
        <translation>正在初始化...</translation>
    </message>
    <message>
        <source>Initialization failed, please retry</source>
        <translation>初始化失敗，請重試</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
</context>
<context>
    <name>StartupNotices</name>
    <message>
        <source>Your preferences could not be read; Oratelle started with its defaults. The damaged file was kept as %1.</source>
        <translation>無法讀取偏好設定，Oratelle 已使用預設設定啟動。損壞的檔案已保留為 %1。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
</context>
<context>
    <name>SupportActions</name>
    <message>
        <source>Unable to open the link.</source>
        <translation>無法開啟連結。</translation>
    </message>
    <message>
        <source>] Feedback</source>
        <translation>] 回饋</translation>
    </message>
    <message>
        <source>App Version</source>
        <translation>應用版本</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>系統信息</translation>
    </message>
    <message>
        <source>Check out Oratelle - an amazing teleprompter app for content creators!</source>
        <translation>推薦一款超好用的提詞器 App - Oratelle！內容創作者必備工具。</translation>
    </message>
    <message>
        <source>Email us: </source>
        <translation>發郵件給我們: </translation>
    </message>
</context>
<context>
    <name>TeleprompterScreen</name>
    <message>
        <source>Auto Detection: </source>
        <translation>自動檢測：</translation>
    </message>
    <message>
        <source>Manual Setting: </source>
        <translation>手動設置：</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source> w/s</source>
        <translation> 字/秒</translation>
    </message>
    <message>
        <source>Listening</source>
        <translation>聽讀中</translation>
    </message>
    <message>
        <source>Recognized Text</source>
        <translation>識別文本</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>已鎖定</translation>
    </message>
    <message>
        <source>Partial End</source>
        <translation>Partial 尾</translation>
    </message>
    <message>
        <source>Predicted</source>
        <translation>預測</translation>
    </message>
    <message>
        <source>Current Speed</source>
        <translation>當前語速</translation>
    </message>
    <message>
        <source>Average Speed</source>
        <translation>平均語速</translation>
    </message>
    <message>
        <source>Debug Mode</source>
        <translation>調試模式</translation>
    </message>
    <message>
        <source>Stop recording?</source>
        <translation>停止錄影？</translation>
    </message>
    <message>
        <source>The current video will be saved. Stop recording now?</source>
        <translation>目前影片將被儲存。確定現在停止錄影嗎？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Speech model missing</source>
        <translation>缺少語音模型</translation>
    </message>
    <message>
        <source>No microphone</source>
        <translation>沒有麥克風</translation>
    </message>
</context>
<context>
    <name>TeleprompterSession</name>
    <message>
        <source>Voice following stopped. Reopen the prompter to try again.</source>
        <translation>語音跟隨已停止，請重新進入提詞器後重試。</translation>
    </message>
    <message>
        <source>No script selected</source>
        <translation>未選擇文稿</translation>
    </message>
    <message>
        <source>Microphone access is restricted by the system (for example, parental controls), so it can&apos;t be used.</source>
        <translation>麥克風權限受到系統限制（如家長控制），無法使用。</translation>
    </message>
    <message>
        <source>voice-follow prompting</source>
        <translation>語音跟隨提詞</translation>
    </message>
    <message>
        <source>Recording ended</source>
        <translation>錄影已結束</translation>
    </message>
    <message>
        <source>Microphone access was denied. Allow Oratelle to use the microphone in the sound settings, then try again.</source>
        <translation>麥克風權限已被拒絕。請在聲音設定中允許 Oratelle 使用麥克風後重試。</translation>
    </message>
    <message>
        <source>Open Sound Settings</source>
        <translation>開啟聲音設定</translation>
    </message>
    <message>
        <source>The folder could not be opened.</source>
        <translation>無法開啟該資料夾。</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>Unable to open the download link.</source>
        <translation>無法打開下載連結</translation>
    </message>
    <message>
        <source>A newer build is available: </source>
        <translation>檢測到新版本 </translation>
    </message>
    <message>
        <source> (build </source>
        <translation>（構建 </translation>
    </message>
    <message>
        <source>). You can download it now or dismiss this prompt.</source>
        <translation>），你可以現在下載，也可以稍後處理。</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>發現新版本</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍後</translation>
    </message>
    <message>
        <source>Direct Download</source>
        <translation>直接下載</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>打開下載頁</translation>
    </message>
    <message>
        <source>Network unavailable. Please check your connection and try again.</source>
        <translation>網路不可用，請檢查連線後重試</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>錯誤: </translation>
    </message>
    <message>
        <source>You&apos;re already on the latest version.</source>
        <translation>目前已經是最新版本</translation>
    </message>
</context>
</TS>
