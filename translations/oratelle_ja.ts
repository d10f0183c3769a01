<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AboutSettingsBlock</name>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>あなたの声に合わせて進む音声追従型テレプロンプター</translation>
    </message>
    <message>
        <source>© 2026 Oratelle. All rights reserved.</source>
        <translation>© 2026 Oratelle. 無断転載を禁じます。</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>更新を確認</translation>
    </message>
    <message>
        <source>Collected / Shared Personal Information</source>
        <translation>収集/共有する個人情報の一覧</translation>
    </message>
    <message>
        <source>View collected/shared personal information</source>
        <translation>収集/共有する個人情報の一覧を表示</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>サポート</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>フィードバックを送信</translation>
    </message>
    <message>
        <source>Share with Friends</source>
        <translation>友達に共有</translation>
    </message>
    <message>
        <source>Recommend Oratelle to others</source>
        <translation>Oratelle を他の人にもおすすめする</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>法的情報</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>プライバシーポリシー</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>利用規約</translation>
    </message>
    <message>
        <source>Danger Zone</source>
        <translation>危険な操作</translation>
    </message>
    <message>
        <source>Delete Account</source>
        <translation>アカウントを削除</translation>
    </message>
    <message>
        <source>Permanently delete your account and cloud data</source>
        <translation>アカウントとクラウドデータを完全に削除します</translation>
    </message>
    <message>
        <source>Check whether a newer build of Oratelle is available</source>
        <translation>Oratelle の新しいビルドがあるか確認します</translation>
    </message>
</context>
<context>
    <name>AboutTexts</name>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>バージョン %1 (ビルド %2)</translation>
    </message>
    <message>
        <source>English pronunciations: the CMU Pronouncing Dictionary, © Carnegie Mellon University, BSD 2-Clause licence.</source>
        <translation>英語の発音: CMU Pronouncing Dictionary、© Carnegie Mellon University、BSD 2-Clause ライセンス。</translation>
    </message>
    <message>
        <source>Japanese word readings: IPAdic, NAIST licence with the ICOT terms.</source>
        <translation>日本語の単語の読み: IPAdic、NAIST ライセンス (ICOT の条項を含む)。</translation>
    </message>
    <message>
        <source>Kanji readings: KANJIDIC2, © Electronic Dictionary Research and Development Group, EDRDG licence (CC BY-SA 3.0).</source>
        <translation>漢字の読み: KANJIDIC2、© Electronic Dictionary Research and Development Group、EDRDG ライセンス (CC BY-SA 3.0)。</translation>
    </message>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>あなたの声に合わせて進む音声追従型テレプロンプター</translation>
    </message>
</context>
<context>
    <name>AccountSection</name>
    <message>
        <source>Guest</source>
        <translation>ゲスト</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>サインアウト</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>サインイン</translation>
    </message>
</context>
<context>
    <name>AudioProcessing</name>
    <message>
        <source>Echo cancellation</source>
        <translation>エコーキャンセル</translation>
    </message>
    <message>
        <source>Useful for speaker playback, meeting apps, or acoustic echo. Turn it off again if follow becomes slower, misses words, or feels less stable.</source>
        <translation>スピーカー再生、会議アプリ、反響のある環境で役立ちます。追従が遅くなる、単語を取りこぼす、不安定になる場合はオフに戻してください。</translation>
    </message>
    <message>
        <source>Noise suppression</source>
        <translation>ノイズ抑制</translation>
    </message>
    <message>
        <source>Useful in meeting rooms, with air conditioning, or with obvious background noise. Usually unnecessary in quiet rooms.</source>
        <translation>会議室、エアコン使用時、背景ノイズが目立つ環境で役立ちます。静かな部屋では通常不要です。</translation>
    </message>
    <message>
        <source>Automatic gain</source>
        <translation>自動ゲイン</translation>
    </message>
    <message>
        <source>Useful when speaking distance changes a lot. Try it if follow speed becomes uneven or recognition gets less stable as you move closer or farther away.</source>
        <translation>話す距離が大きく変わる場合に役立ちます。近づいたり離れたりすると追従速度がばらつく、認識が不安定になる場合に試してください。</translation>
    </message>
</context>
<context>
    <name>AuthErrors</name>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>処理に失敗しました。しばらくしてからもう一度お試しください。</translation>
    </message>
    <message>
        <source>Email not verified. Please check your inbox.</source>
        <translation>メールが未確認です。受信箱を確認してください。</translation>
    </message>
    <message>
        <source>Account already exists, please sign in</source>
        <translation>アカウントはすでに存在します。サインインしてください</translation>
    </message>
    <message>
        <source>Incorrect email or password</source>
        <translation>メールアドレスまたはパスワードが正しくありません</translation>
    </message>
    <message>
        <source>Network connection failed. Please try again.</source>
        <translation>ネットワーク接続に失敗しました。しばらくしてからもう一度お試しください。</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>試行回数が多すぎます。しばらく待ってから再試行してください。</translation>
    </message>
    <message>
        <source>Authentication service is temporarily unavailable. Please try again later.</source>
        <translation>認証サービスが一時的に利用できません。後でもう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>CameraControlBar</name>
    <message>
        <source>Recording...</source>
        <translation>録画中...</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>録画開始</translation>
    </message>
    <message>
        <source>Switch Camera</source>
        <translation>カメラ切り替え</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Rewind 15s</source>
        <translation>15秒戻る</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>録画停止</translation>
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
        <translation>このアプリのバージョンではクラウド同期を利用できません。アップグレードしてください。</translation>
    </message>
    <message>
        <source>Sync failed: </source>
        <translation>同期に失敗しました: </translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>未ログイン</translation>
    </message>
    <message>
        <source>Sync disabled</source>
        <translation>同期は無効です</translation>
    </message>
    <message>
        <source>Syncing</source>
        <translation>同期中</translation>
    </message>
    <message>
        <source>Synced</source>
        <translation>同期済み</translation>
    </message>
    <message>
        <source>Sync failed</source>
        <translation>同期に失敗しました</translation>
    </message>
    <message>
        <source>Sync completed</source>
        <translation>同期が完了しました</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>アカウント</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>サインイン</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>設定を開く</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>今すぐ同期</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>エラー: </translation>
    </message>
    <message>
        <source>Cloud sync is on, but the first sync failed: </source>
        <translation>クラウド同期は有効ですが、初回の同期に失敗しました: </translation>
    </message>
    <message>
        <source>. It will retry automatically.</source>
        <translation>。後で自動的に再試行します。</translation>
    </message>
    <message>
        <source>Cloud data deleted successfully</source>
        <translation>クラウドデータを削除しました</translation>
    </message>
    <message>
        <source>Not synced yet</source>
        <translation>未同期</translation>
    </message>
</context>
<context>
    <name>CloudSyncSettingsBlock</name>
    <message>
        <source>Cloud Sync</source>
        <translation>クラウド同期</translation>
    </message>
    <message>
        <source>Sync your scripts across devices</source>
        <translation>台本を端末間で同期します</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>クラウドデータを削除</translation>
    </message>
    <message>
        <source>Remove all your data from our servers</source>
        <translation>サーバー上のすべてのデータを削除します</translation>
    </message>
</context>
<context>
    <name>CountdownOverlayView</name>
    <message>
        <source>Starting in %1 s</source>
        <translation>%1 秒後に開始</translation>
    </message>
</context>
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>ライブラリのファイルが破損しているため開けません。%1 として別に保存し、新しい空のライブラリで始めることができます。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>破損したファイルを保存して新しいライブラリを始める</translation>
    </message>
</context>
<context>
    <name>DeleteAccountDialog</name>
    <message>
        <source>Delete Account</source>
        <translation>アカウントを削除</translation>
    </message>
    <message>
        <source>This action cannot be undone. Your account and all associated cloud data, including your scripts, will be permanently deleted.</source>
        <translation>この操作は元に戻せません。アカウントと、台本を含む関連するすべてのクラウドデータが完全に削除されます。</translation>
    </message>
    <message>
        <source>I understand deletion is irreversible</source>
        <translation>削除すると元に戻せないことを理解しました</translation>
    </message>
    <message>
        <source>Type DELETE to confirm:</source>
        <translation>確認のため DELETE と入力してください:</translation>
    </message>
    <message>
        <source>Deleting account. Please do not close the app...</source>
        <translation>アカウントを削除しています。アプリを閉じないでください...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Delete Permanently</source>
        <translation>完全に削除</translation>
    </message>
    <message>
        <source>Delete account failed: </source>
        <translation>アカウントの削除に失敗しました: </translation>
    </message>
    <message>
        <source>Account deleted.</source>
        <translation>アカウントを削除しました。</translation>
    </message>
    <message>
        <source>Account deleted, but some local data could not be cleared: </source>
        <translation>アカウントは削除されましたが、一部のローカルデータを消去できませんでした: </translation>
    </message>
</context>
<context>
    <name>DeleteAccountTile</name>
    <message>
        <source>Delete Account</source>
        <translation>アカウントを削除</translation>
    </message>
    <message>
        <source>Permanently delete your account and cloud data</source>
        <translation>アカウントとクラウドデータを完全に削除します</translation>
    </message>
</context>
<context>
    <name>DesktopAccountSection</name>
    <message>
        <source>Sign in</source>
        <translation>サインイン</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>アカウント</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>サインアウト</translation>
    </message>
</context>
<context>
    <name>DesktopHomeShell</name>
    <message>
        <source>Expand sidebar</source>
        <translation>サイドバーを展開</translation>
    </message>
    <message>
        <source>Collapse sidebar</source>
        <translation>サイドバーを折りたたむ</translation>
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
        <translation>編集</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>エクスポート</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Characters</source>
        <translation>文字数</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Est. Time</source>
        <translation>目安時間</translation>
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
        <translation>編集</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新しい台本</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>ファイルをインポート</translation>
    </message>
    <message>
        <source>Search scripts</source>
        <translation>台本を検索</translation>
    </message>
    <message>
        <source>No matching scripts</source>
        <translation>一致する台本がありません</translation>
    </message>
    <message>
        <source>Failed to load scripts</source>
        <translation>原稿の読み込みに失敗しました</translation>
    </message>
</context>
<context>
    <name>DesktopSettingsPage</name>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
</context>
<context>
    <name>DocumentImport</name>
    <message>
        <source>The selected file could not be accessed. Choose it again and grant file access.</source>
        <translation>選択したファイルにアクセスできません。もう一度選択してアクセスを許可してください。</translation>
    </message>
    <message>
        <source>Import Failed: %1</source>
        <translation>インポートに失敗しました: %1</translation>
    </message>
    <message>
        <source>File imported successfully</source>
        <translation>ファイルの取り込みに成功しました</translation>
    </message>
    <message>
        <source>Documents (%1)</source>
        <translation>ドキュメント (%1)</translation>
    </message>
</context>
<context>
    <name>DynamicTextView</name>
    <message>
        <source>No text content</source>
        <translation>テキストがありません</translation>
    </message>
</context>
<context>
    <name>EmptyLibraryView</name>
    <message>
        <source>No Scripts Yet</source>
        <translation>まだ台本がありません</translation>
    </message>
    <message>
        <source>Create First Script</source>
        <translation>最初の台本を作成</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>ファイルをインポート</translation>
    </message>
</context>
<context>
    <name>ExportFormatDialog</name>
    <message>
        <source>Export Script</source>
        <translation>台本をエクスポート</translation>
    </message>
    <message>
        <source>Select Export Format</source>
        <translation>エクスポート形式を選択</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsBlock</name>
    <message>
        <source>Theme Mode</source>
        <translation>テーマ</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>システム既定</translation>
    </message>
    <message>
        <source>Light Mode</source>
        <translation>ライトモード</translation>
    </message>
    <message>
        <source>Dark Mode</source>
        <translation>ダークモード</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
</context>
<context>
    <name>GoogleLoopbackSignIn</name>
    <message>
        <source>Sign-in was canceled. You can close this page and return to Oratelle.</source>
        <translation>サインインはキャンセルされました。このページを閉じて Oratelle に戻ってください。</translation>
    </message>
    <message>
        <source>Signed in. You can close this page and return to Oratelle.</source>
        <translation>サインインしました。このページを閉じて Oratelle に戻ってください。</translation>
    </message>
</context>
<context>
    <name>HomeActions</name>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>「</translation>
    </message>
    <message>
        <source>?</source>
        <translation>」を削除してもよろしいですか？</translation>
    </message>
    <message>
        <source>Delete Script</source>
        <translation>台本を削除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>The script could not be deleted: %1</source>
        <translation>台本を削除できませんでした: %1</translation>
    </message>
</context>
<context>
    <name>ImportProgressDialog</name>
    <message>
        <source>Import File</source>
        <translation>ファイルをインポート</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Importing %1…</source>
        <translation>%1 をインポートしています…</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>%2 ページ中 %1 ページ</translation>
    </message>
</context>
<context>
    <name>ImportedText</name>
    <message>
        <source>Text received. The import will open once the current session ends</source>
        <translation>選択したテキストを受け取りました。現在のセッションが終わると取り込みを開きます</translation>
    </message>
    <message>
        <source>Your script list is still loading. The imported text is kept — please try again shortly</source>
        <translation>原稿リストを読み込み中です。取り込み待ちのテキストは保持されています。しばらくしてから再度お試しください</translation>
    </message>
    <message>
        <source>Import now</source>
        <translation>今すぐ取り込む</translation>
    </message>
    <message>
        <source>Save failed: %1. Your edits stay in the editor</source>
        <translation>保存に失敗しました: %1。編集内容はエディタに保持されています</translation>
    </message>
    <message>
        <source>Share import failed: %1</source>
        <translation>共有の取り込みに失敗しました: %1</translation>
    </message>
    <message>
        <source>Only plain text, TXT, and Markdown shares are supported for now</source>
        <translation>現在はプレーンテキスト、TXT、Markdown の共有のみ対応しています</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Sign In</source>
        <comment>page title</comment>
        <translation>サインイン</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>page title</comment>
        <translation>新規登録</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>メール</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>パスワードを忘れましたか？</translation>
    </message>
    <message>
        <source>Sign In</source>
        <comment>button</comment>
        <translation>サインイン</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>button</comment>
        <translation>登録</translation>
    </message>
    <message>
        <source>No account? Sign up</source>
        <translation>アカウントをお持ちでないですか？ 登録</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>すでにアカウントをお持ちですか？ サインイン</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>または</translation>
    </message>
    <message>
        <source>Sign in with Google</source>
        <translation>Google でサインイン</translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation>Apple でサインイン</translation>
    </message>
    <message>
        <source>Please enter email</source>
        <translation>メールアドレスを入力してください</translation>
    </message>
    <message>
        <source>Invalid email format</source>
        <translation>メールアドレスの形式が正しくありません</translation>
    </message>
    <message>
        <source>Please enter password</source>
        <translation>パスワードを入力してください</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>パスワードは6文字以上である必要があります</translation>
    </message>
    <message>
        <source>Sign-up request submitted. If this email is not registered, you&apos;ll receive a verification email.</source>
        <translation>登録リクエストを送信しました。このメールアドレスが未登録の場合、確認メールが届きます。</translation>
    </message>
    <message>
        <source>Signed up successfully</source>
        <translation>登録しました</translation>
    </message>
    <message>
        <source>Signed in successfully</source>
        <translation>サインインしました</translation>
    </message>
    <message>
        <source>Resend verification</source>
        <translation>確認メールを再送</translation>
    </message>
    <message>
        <source>Send failed: </source>
        <translation>送信に失敗しました: </translation>
    </message>
    <message>
        <source>Verification email resent</source>
        <translation>確認メールを再送しました</translation>
    </message>
    <message>
        <source>Sign in failed: </source>
        <translation>サインインに失敗しました: </translation>
    </message>
    <message>
        <source>Sign up failed: </source>
        <translation>登録に失敗しました: </translation>
    </message>
    <message>
        <source>Please enter your email to reset password</source>
        <translation>パスワードをリセットするメールアドレスを入力してください</translation>
    </message>
    <message>
        <source>If this email is registered, you&apos;ll receive a password reset email. Please check inbox and spam.</source>
        <translation>このメールが登録されている場合、パスワード再設定メールを送信します。受信箱と迷惑メールをご確認ください。</translation>
    </message>
</context>
<context>
    <name>MenuLabels</name>
    <message>
        <source>About Oratelle</source>
        <translation>Oratelle について</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Quit Oratelle</source>
        <translation>Oratelle を終了</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新しい台本</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>開く…</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>検索</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>取り消す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>カット</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>ペースト</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべてを選択</translation>
    </message>
    <message>
        <source>Prompter</source>
        <translation>プロンプター</translation>
    </message>
    <message>
        <source>Start/Pause</source>
        <translation>開始/一時停止</translation>
    </message>
    <message>
        <source>Exit Prompter</source>
        <translation>プロンプターを終了</translation>
    </message>
    <message>
        <source>Rewind 15 Seconds</source>
        <translation>15秒戻る</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>文字サイズを拡大</translation>
    </message>
    <message>
        <source>Decrease Font Size</source>
        <translation>文字サイズを縮小</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>ウインドウ</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>拡大/縮小</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>ウインドウを閉じる</translation>
    </message>
    <message>
        <source>Keep Main Window on Top</source>
        <translation>メインを常に手前に表示</translation>
    </message>
    <message>
        <source>Dock to Top of Screen</source>
        <translation>画面上部にドック</translation>
    </message>
    <message>
        <source>Restore Window</source>
        <translation>ウィンドウを元に戻す</translation>
    </message>
    <message>
        <source>Output Window Click-through</source>
        <translation>出力のクリック透過</translation>
    </message>
</context>
<context>
    <name>MicrophoneExplanationDialog</name>
    <message>
        <source>Microphone access needed</source>
        <translation>マイクの使用が必要です</translation>
    </message>
    <message>
        <source>Oratelle needs microphone access for %1. It is only enabled when you tap the related feature and is not collected in the background.</source>
        <translation>Oratelle は %1 のためにマイクを使用します。関連機能をタップしたときだけ有効になり、バックグラウンドで継続的に収集することはありません。</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>今はしない</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>続行</translation>
    </message>
</context>
<context>
    <name>MirrorModeLabel</name>
    <message>
        <source>Script: normal</source>
        <translation>台本：通常</translation>
    </message>
    <message>
        <source>Script: horizontal mirror</source>
        <translation>台本：左右反転</translation>
    </message>
    <message>
        <source>Script: vertical mirror</source>
        <translation>台本：上下反転</translation>
    </message>
</context>
<context>
    <name>PasswordRecoveryListener</name>
    <message>
        <source>This link could not be used: %1</source>
        <translation>このリンクは使用できませんでした: %1</translation>
    </message>
</context>
<context>
    <name>PersonalInformationPage</name>
    <message>
        <source>Collected / Shared Personal Information</source>
        <translation>収集/共有する個人情報の一覧</translation>
    </message>
    <message>
        <source>The lists below only cover information that this build may actually collect or share;</source>
        <translation>以下は、このビルドで実際に収集または共有される情報のみを示します;</translation>
    </message>
    <message>
        <source>Collected personal information</source>
        <translation>収集する個人情報の一覧</translation>
    </message>
    <message>
        <source>Scripts, titles, descriptions, tags, imported/exported files, and local app settings are stored on your device by default.</source>
        <translation>原稿、タイトル、説明、タグ、インポート / エクスポートしたファイル、ローカルのアプリ設定は、既定で端末に保存されます。</translation>
    </message>
    <message>
        <source>Account details such as your sign-in email, user ID, and authorization status are used for sign-in, authentication, and account management.</source>
        <translation>サインイン用メールアドレス、ユーザー ID、認可状態などのアカウント情報は、サインイン、認証、アカウント管理のために使用されます。</translation>
    </message>
    <message>
        <source>Cloud-synced content and the account identifiers needed for sync are processed only when you enable cloud sync.</source>
        <translation>クラウド同期の内容と、同期に必要なアカウント識別子は、クラウド同期を有効にした場合のみ処理されます。</translation>
    </message>
    <message>
        <source>Support contact details, such as the email address and message content you send us, are used to reply to questions and requests.</source>
        <translation>サポート連絡先情報（送信したメールアドレスや本文）は、問い合わせ対応のために使用されます。</translation>
    </message>
    <message>
        <source>Device and usage information, such as app version, basic device details, and feature usage, are used for troubleshooting, statistics, and product improvement.</source>
        <translation>アプリのバージョン、端末の基本情報、機能の利用状況などの端末・利用情報は、問題調査、統計、製品改善のために使用されます。</translation>
    </message>
    <message>
        <source>Shared with third parties</source>
        <translation>第三者と共有する個人情報の一覧</translation>
    </message>
    <message>
        <source>Supabase: used for account authentication, cloud sync, and cloud data storage.</source>
        <translation>Supabase: アカウント認証、クラウド同期、クラウドデータ保存のために使用します。</translation>
    </message>
    <message>
        <source>: used for anonymous analytics, feature statistics, crash troubleshooting, and performance monitoring.</source>
        <translation>: 匿名分析、機能統計、クラッシュ調査、性能監視のために使用します。</translation>
    </message>
    <message>
        <source>Google / Apple sign-in services: used to complete third-party account authorization.</source>
        <translation>Google / Apple サインインサービス: 第三者アカウント認証を完了するために使用します。</translation>
    </message>
    <message>
        <source>We do not sell your personal information. If you use only the offline local prompting features, the related data usually stays on your device.</source>
        <translation>私たちは個人情報を販売しません。オフラインのローカル原稿機能だけを使う場合、関連データは通常端末内に残ります。</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>原稿の進行状況：全%2段落中の第%1段落</translation>
    </message>
</context>
<context>
    <name>PrompterBars</name>
    <message>
        <source>Close output</source>
        <translation>出力を閉じる</translation>
    </message>
    <message>
        <source>Listening — follow active</source>
        <translation>リスニング中 — フォロー中</translation>
    </message>
    <message>
        <source>Idle — not listening</source>
        <translation>アイドル — 未リスニング</translation>
    </message>
    <message>
        <source>Connection interrupted — showing the last frame</source>
        <translation>接続が一時的に中断しました · 表示されているのは最後のフレームです</translation>
    </message>
    <message>
        <source>Keep main window on top</source>
        <translation>メインウィンドウを常に手前に表示</translation>
    </message>
    <message>
        <source>Restore window</source>
        <translation>ウィンドウを元に戻す</translation>
    </message>
    <message>
        <source>Dock to top of screen (under camera)</source>
        <translation>画面上部にドック（カメラ真下）</translation>
    </message>
    <message>
        <source>Prompter output</source>
        <translation>プロンプター出力</translation>
    </message>
    <message>
        <source>Switch output destination</source>
        <translation>出力先を切り替える</translation>
    </message>
    <message>
        <source>Edit Script</source>
        <translation>台本を編集</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>More controls</source>
        <translation>その他の操作</translation>
    </message>
    <message>
        <source>Reset floating window position</source>
        <translation>フローティングウィンドウの位置をリセット</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Rewind 15s</source>
        <translation>15秒戻る</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Decrease Font Size</source>
        <translation>文字を小さく</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>文字を大きく</translation>
    </message>
    <message>
        <source>Font size: %1 pt</source>
        <translation>文字サイズ：%1 pt</translation>
    </message>
</context>
<context>
    <name>PrompterBehaviorSettingsBlock</name>
    <message>
        <source>Mirror Mode</source>
        <translation>ミラーモード</translation>
    </message>
    <message>
        <source>Flip the script for a teleprompter glass. Camera previews stay unflipped.</source>
        <translation>プロンプターのガラスに合わせて台本を反転します。カメラのプレビューは反転しません</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>通常</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>左右反転</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>上下反転</translation>
    </message>
    <message>
        <source>Keep screen on while listening</source>
        <translation>聞き取り中は画面をオンに保つ</translation>
    </message>
    <message>
        <source>Prevent the screen from sleeping during listening</source>
        <translation>聞き取り中に画面がスリープしないようにします</translation>
    </message>
    <message>
        <source>Keep main window on top</source>
        <translation>メインウィンドウを常に手前に表示</translation>
    </message>
    <message>
        <source>Keep the prompter window above other windows, including full-screen apps</source>
        <translation>他のウィンドウ（全画面アプリ含む）より上にプロンプターを表示します</translation>
    </message>
    <message>
        <source>Output Window</source>
        <translation>出力ウィンドウ</translation>
    </message>
    <message>
        <source>Floating Window Background</source>
        <translation>フローティング背景の不透明度</translation>
    </message>
    <message>
        <source>Applies to the floating output window only; external displays always use an opaque background.</source>
        <translation>フローティング出力ウィンドウの背景にのみ適用されます。外部ディスプレイは常に不透明な背景になります。</translation>
    </message>
    <message>
        <source>Click-through body on output window</source>
        <translation>出力の本文クリック透過</translation>
    </message>
    <message>
        <source>Clicks on the text body fall through to windows below; the top and bottom toolbars stay draggable and clickable</source>
        <translation>本文のクリックは下のウィンドウへ透過します。上部・下部ツールバーはドラッグ・操作可能のままです</translation>
    </message>
</context>
<context>
    <name>PrompterCompactControls</name>
    <message>
        <source>Decrease Font Size</source>
        <translation>文字を小さく</translation>
    </message>
    <message>
        <source>Increase Font Size</source>
        <translation>文字を大きく</translation>
    </message>
</context>
<context>
    <name>PrompterKeyHint</name>
    <message>
        <source>Space  Pause   ←  Rewind   Esc  Exit   Move the pointer to the edge to show controls</source>
        <translation>Space  一時停止   ←  巻き戻し   Esc  終了   画面端にポインターを移動すると操作バーを表示</translation>
    </message>
</context>
<context>
    <name>PrompterOutput</name>
    <message>
        <source>Couldn’t change prompter output</source>
        <translation>プロンプター出力を切り替えられませんでした</translation>
    </message>
    <message>
        <source>External display disconnected. Output moved to this computer.</source>
        <translation>外部ディスプレイが切断されました。出力をこのコンピューターに移動しました。</translation>
    </message>
    <message>
        <source>Prompter output closed unexpectedly.</source>
        <translation>プロンプター出力が予期せず終了しました。</translation>
    </message>
    <message>
        <source>The main window moved onto the output display, so the prompter returned to the floating window.</source>
        <translation>メインウィンドウが出力ディスプレイに移動したため、プロンプター出力はフローティングウィンドウに戻りました。</translation>
    </message>
    <message>
        <source>Prompter output is temporarily unresponsive.</source>
        <translation>プロンプター出力が一時的に応答しません。</translation>
    </message>
    <message>
        <source>Unable to connect to the prompter output.</source>
        <translation>プロンプター出力に接続できません。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Close output</source>
        <translation>出力を閉じる</translation>
    </message>
    <message>
        <source>Return to output selection</source>
        <translation>出力選択に戻る</translation>
    </message>
    <message>
        <source>Connecting to prompter output…</source>
        <translation>プロンプター出力に接続しています…</translation>
    </message>
    <message>
        <source>Listening</source>
        <translation>待機中</translation>
    </message>
    <message>
        <source>Recognition: </source>
        <translation>認識: </translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>10秒巻き戻し</translation>
    </message>
    <message>
        <source>Smaller text</source>
        <translation>文字を小さく</translation>
    </message>
    <message>
        <source>Font size: </source>
        <translation>文字サイズ：</translation>
    </message>
    <message>
        <source>Larger text</source>
        <translation>文字を大きく</translation>
    </message>
    <message>
        <source>Switch output destination</source>
        <translation>出力先を切り替える</translation>
    </message>
    <message>
        <source>Reset floating window position</source>
        <translation>フローティングウィンドウの位置をリセット</translation>
    </message>
    <message>
        <source>Click-through enabled</source>
        <translation>クリック透過中</translation>
    </message>
    <message>
        <source>Connection interrupted — showing the last frame</source>
        <translation>接続が一時的に中断しました · 表示されているのは最後のフレームです</translation>
    </message>
    <message>
        <source>Move window left</source>
        <translation>ウィンドウを左に移動</translation>
    </message>
    <message>
        <source>Move window right</source>
        <translation>ウィンドウを右に移動</translation>
    </message>
    <message>
        <source>Move window up</source>
        <translation>ウィンドウを上に移動</translation>
    </message>
    <message>
        <source>Move window down</source>
        <translation>ウィンドウを下に移動</translation>
    </message>
    <message>
        <source>Drag to move the window. When focused, press arrow keys to nudge it 10 pt, or use Ctrl+arrow keys.</source>
        <translation>ドラッグしてウィンドウを移動します。フォーカス中は矢印キーで10ptずつ、Ctrl+矢印キーでも移動できます。</translation>
    </message>
    <message>
        <source>Move prompter window</source>
        <translation>プロンプターウィンドウを移動</translation>
    </message>
    <message>
        <source>Increase window width</source>
        <translation>ウィンドウの幅を広げる</translation>
    </message>
    <message>
        <source>Decrease window width</source>
        <translation>ウィンドウの幅を狭める</translation>
    </message>
    <message>
        <source>Increase window height</source>
        <translation>ウィンドウの高さを増やす</translation>
    </message>
    <message>
        <source>Decrease window height</source>
        <translation>ウィンドウの高さを減らす</translation>
    </message>
    <message>
        <source>Drag to resize the window. When focused, use arrow keys to adjust its width or height by 10 pt.</source>
        <translation>ドラッグしてサイズを変更します。フォーカス中は矢印キーで幅または高さを10ptずつ調整できます。</translation>
    </message>
    <message>
        <source>Resize prompter window</source>
        <translation>プロンプターウィンドウのサイズ変更</translation>
    </message>
</context>
<context>
    <name>PrompterOutputPicker</name>
    <message>
        <source>Choose a display</source>
        <translation>ディスプレイを選択</translation>
    </message>
    <message>
        <source>Prompter output</source>
        <translation>プロンプター出力</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>前回使用</translation>
    </message>
    <message>
        <source>Free-floating window</source>
        <translation>フローティングウインドウ</translation>
    </message>
    <message>
        <source>No external display detected</source>
        <translation>外部ディスプレイが見つかりません</translation>
    </message>
    <message>
        <source>External display</source>
        <translation>外部ディスプレイ</translation>
    </message>
    <message>
        <source>Close output</source>
        <translation>出力を閉じる</translation>
    </message>
    <message>
        <source>Prompter output uses a dark reading mode for on-camera legibility.</source>
        <translation>プロンプター出力は、撮影時に読みやすいダークリーディングモードで表示されます。</translation>
    </message>
    <message>
        <source>Desktops &amp; full-screen</source>
        <translation>デスクトップとフルスクリーン</translation>
    </message>
    <message>
        <source>Only the current desktop</source>
        <translation>現在のデスクトップのみ</translation>
    </message>
    <message>
        <source>The floating window stays on the desktop where it was opened. This is the default.</source>
        <translation>フローティングウィンドウは、開いたデスクトップに留まります。これがデフォルトです。</translation>
    </message>
    <message>
        <source>All desktops</source>
        <translation>すべてのデスクトップ</translation>
    </message>
    <message>
        <source>The floating window follows you when you switch between desktops.</source>
        <translation>デスクトップを切り替えると、フローティングウィンドウも一緒に移動します。</translation>
    </message>
    <message>
        <source>All desktops + above full-screen apps</source>
        <translation>すべてのデスクトップ + フルスクリーンアプリの上</translation>
    </message>
    <message>
        <source>The floating window also stays visible on top of full-screen apps.</source>
        <translation>フローティングウィンドウは、フルスクリーンアプリの上でも表示されたままになります。</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>選択中</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>未選択</translation>
    </message>
    <message>
        <source>Click-through</source>
        <translation>クリック透過</translation>
    </message>
    <message>
        <source>Click-through text body</source>
        <translation>本文クリック透過</translation>
    </message>
    <message>
        <source>Clicks on the text body fall through to windows below; the top and bottom toolbars stay draggable and clickable</source>
        <translation>本文のクリックは下のウィンドウへ透過します。上部・下部ツールバーはドラッグ・操作可能のままです</translation>
    </message>
    <message>
        <source>Couldn’t load displays</source>
        <translation>ディスプレイを読み込めませんでした</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Couldn’t change prompter output</source>
        <translation>プロンプター出力を切り替えられませんでした</translation>
    </message>
    <message>
        <source>While on, the body cannot be dragged to re-anchor; press %1 to turn off, or use the main window</source>
        <translation>有効中は本文をドラッグして再アンカーできません。%1 で一時的に解除するか、メインウィンドウから操作してください</translation>
    </message>
</context>
<context>
    <name>PrompterStartControls</name>
    <message>
        <source>Dismiss</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Record Video</source>
        <translation>ビデオ録画</translation>
    </message>
    <message>
        <source>Voice Follow</source>
        <translation>音声フォロー</translation>
    </message>
    <message>
        <source>Getting ready…</source>
        <translation>準備中…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>起動中…</translation>
    </message>
    <message>
        <source>Speech model not installed. Put model.int8.onnx and tokens.txt into this folder, then press Retry:</source>
        <translation>音声モデルがインストールされていません。model.int8.onnx と tokens.txt を次のフォルダーに置いて「再試行」を押してください：</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>No audio input device available. Connect or enable a microphone, then press Retry.</source>
        <translation>音声入力デバイスがありません。マイクを接続するか有効にしてから「再試行」を押してください。</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>フォルダーを開く</translation>
    </message>
    <message>
        <source>Sound settings</source>
        <translation>サウンド設定</translation>
    </message>
</context>
<context>
    <name>PrompterTextSettingsBlock</name>
    <message>
        <source>Default</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>文字サイズ</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行間</translation>
    </message>
    <message>
        <source>Reading Band Position</source>
        <translation>読み位置</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中央</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>詳細設定</translation>
    </message>
    <message>
        <source>Minimum reached</source>
        <translation>最小値に達しました</translation>
    </message>
    <message>
        <source>Maximum reached</source>
        <translation>最大値に達しました</translation>
    </message>
    <message>
        <source>Max Line Width</source>
        <translation>最大行幅</translation>
    </message>
    <message>
        <source>Cap the text block width (in % of the window width)</source>
        <translation>テキストブロックの幅を制限（ウィンドウ幅のパーセント）</translation>
    </message>
    <message>
        <source>Side Margins</source>
        <translation>左右マージン</translation>
    </message>
    <message>
        <source>Minimum space between text and window edges</source>
        <translation>テキストとウィンドウ端の最小間隔</translation>
    </message>
    <message>
        <source>Letter Spacing</source>
        <translation>文字間隔</translation>
    </message>
    <message>
        <source>Paragraph Spacing</source>
        <translation>段落間隔</translation>
    </message>
    <message>
        <source>Compact</source>
        <translation>コンパクト</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Loose</source>
        <translation>ゆったり</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Start (Left)</source>
        <translation>左揃え</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>中央揃え</translation>
    </message>
</context>
<context>
    <name>QuickEdit</name>
    <message>
        <source>No script selected</source>
        <translation>台本が選択されていません</translation>
    </message>
    <message>
        <source>Edit Script</source>
        <translation>台本を編集</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>本文</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>QuickScriptEditorDialog</name>
    <message>
        <source>Pending Save</source>
        <translation>保存待ち</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>保存済み</translation>
    </message>
    <message>
        <source>Save failed: unknown_error. Your edits stay in the editor</source>
        <translation>保存に失敗しました: unknown_error。編集内容はエディタに保持されています</translation>
    </message>
</context>
<context>
    <name>RecentRecordingsPage</name>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
</context>
<context>
    <name>RecentRecordingsSection</name>
    <message>
        <source>Saved to gallery</source>
        <translation>ギャラリーに保存済み</translation>
    </message>
    <message>
        <source>In app only, not saved to gallery</source>
        <translation>アプリ内のみ（ギャラリーに未保存）</translation>
    </message>
    <message>
        <source>System Gallery</source>
        <translation>システムギャラリー</translation>
    </message>
    <message>
        <source>Retry saving to gallery</source>
        <translation>ギャラリーへの保存を再試行</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>エクスポート</translation>
    </message>
    <message>
        <source>Unable to open this recording file.</source>
        <translation>この録画ファイルを開けませんでした。</translation>
    </message>
    <message>
        <source>Could not save to gallery: </source>
        <translation>ギャラリーに保存できませんでした：</translation>
    </message>
    <message>
        <source>No recent recordings</source>
        <translation>最近の録画はありません</translation>
    </message>
    <message>
        <source>Recent Recordings</source>
        <translation>最近の録画</translation>
    </message>
    <message>
        <source>No permission to save to the gallery.</source>
        <translation>ギャラリーへの保存が許可されていません。</translation>
    </message>
</context>
<context>
    <name>ResetPasswordDialog</name>
    <message>
        <source>Reset Password</source>
        <translation>パスワードをリセット</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新しいパスワード</translation>
    </message>
    <message>
        <source>Confirm New Password</source>
        <translation>新しいパスワードを確認</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Submitting...</source>
        <translation>送信中...</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>パスワードは6文字以上である必要があります</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>パスワードが一致しません</translation>
    </message>
    <message>
        <source>Password updated. Please sign in with your new password.</source>
        <translation>パスワードを更新しました。新しいパスワードでサインインしてください。</translation>
    </message>
    <message>
        <source>Update failed: </source>
        <translation>更新に失敗しました: </translation>
    </message>
</context>
<context>
    <name>ScriptEditorScreen</name>
    <message>
        <source>Edit Script</source>
        <translation>台本を編集</translation>
    </message>
    <message>
        <source>New Script</source>
        <translation>新しい台本</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>ファイルをインポート</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>本文</translation>
    </message>
    <message>
        <source>Description (Optional)</source>
        <translation>説明（任意）</translation>
    </message>
    <message>
        <source>Pending Save</source>
        <translation>保存待ち</translation>
    </message>
    <message>
        <source>Unsaved Draft</source>
        <translation>未保存の下書き</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>保存済み</translation>
    </message>
    <message>
        <source>Please enter a title</source>
        <translation>タイトルを入力してください</translation>
    </message>
    <message>
        <source>Please enter content</source>
        <translation>内容を入力してください</translation>
    </message>
    <message>
        <source>Discard changes?</source>
        <translation>変更を破棄しますか？</translation>
    </message>
    <message>
        <source>The script has been modified. Are you sure you want to discard your changes?</source>
        <translation>台本が変更されています。変更を破棄してもよろしいですか？</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>破棄</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Save and Exit</source>
        <translation>保存して終了</translation>
    </message>
    <message>
        <source>Save failed: %1. Your edits stay in the editor</source>
        <translation>保存に失敗しました: %1。編集内容はエディタに保持されています</translation>
    </message>
</context>
<context>
    <name>ScriptExport</name>
    <message>
        <source>Export Failed: %1</source>
        <translation>エクスポートに失敗しました: %1</translation>
    </message>
    <message>
        <source>Export Successful</source>
        <translation>エクスポートに成功しました</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>一部の文字を音声追従用に準備できませんでした。原稿と認識言語を確認してください。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>原稿を準備できませんでした。もう一度お試しください。</translation>
    </message>
</context>
<context>
    <name>ScriptLoadErrorView</name>
    <message>
        <source>Failed to load scripts</source>
        <translation>原稿の読み込みに失敗しました</translation>
    </message>
    <message>
        <source>Couldn&apos;t read your scripts. Try again, or restart the app if the problem persists.</source>
        <translation>ローカルの原稿を読み込めませんでした。再試行するか、問題が続く場合はアプリを再起動してください。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Import File</source>
        <translation>ファイルをインポート</translation>
    </message>
</context>
<context>
    <name>ScriptRowDelegate</name>
    <message>
        <source>More controls</source>
        <translation>その他の操作</translation>
    </message>
</context>
<context>
    <name>ScriptStats</name>
    <message>
        <source>Characters</source>
        <translation>文字数</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Est. Time</source>
        <translation>目安時間</translation>
    </message>
</context>
<context>
    <name>SettingsDialogs</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Theme Mode</source>
        <translation>テーマモード</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Auto-select based on system language or the current script</source>
        <translation>システム言語または現在の台本に基づいて自動選択</translation>
    </message>
    <message>
        <source>Speech Recognition Language</source>
        <translation>音声認識言語</translation>
    </message>
    <message>
        <source>Recording Quality</source>
        <translation>録画品質</translation>
    </message>
    <message>
        <source>Enable Cloud Sync</source>
        <translation>クラウド同期を有効にする</translation>
    </message>
    <message>
        <source>By enabling cloud sync, your scripts will be encrypted and stored on our servers.</source>
        <translation>クラウド同期を有効にすると、台本は暗号化されて当社のサーバーに保存されます。</translation>
    </message>
    <message>
        <source>We will NOT share your data with third parties.</source>
        <translation>お客様のデータを第三者と共有することはありません。</translation>
    </message>
    <message>
        <source>You can delete all cloud data at any time from Settings.</source>
        <translation>設定からいつでもすべてのクラウドデータを削除できます。</translation>
    </message>
    <message>
        <source>View Privacy Policy</source>
        <translation>プライバシーポリシーを見る</translation>
    </message>
    <message>
        <source>Agree &amp; Enable</source>
        <translation>同意して有効にする</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>クラウドデータを削除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all your cloud data? This action cannot be undone.</source>
        <translation>すべてのクラウドデータを削除してもよろしいですか？この操作は元に戻せません。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>設定をリセット</translation>
    </message>
    <message>
        <source>Are you sure you want to reset all settings?</source>
        <translation>すべての設定をリセットしてもよろしいですか？</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
</context>
<context>
    <name>SettingsLabels</name>
    <message>
        <source>Follow System</source>
        <translation>システムに従う</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中国語</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁体字中国語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Auto (Not detected, using: </source>
        <translation>自動（未検出のため </translation>
    </message>
    <message>
        <source>)</source>
        <comment>closes the not-detected form</comment>
        <translation> を使用）</translation>
    </message>
    <message>
        <source>Auto (Current script: </source>
        <translation>自動（現在の台本: </translation>
    </message>
    <message>
        <source>)</source>
        <comment>closes the current-script form</comment>
        <translation>）</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>システム既定</translation>
    </message>
    <message>
        <source>Light Mode</source>
        <translation>ライトモード</translation>
    </message>
    <message>
        <source>Dark Mode</source>
        <translation>ダークモード</translation>
    </message>
    <message>
        <source>Smallest files with the broadest device compatibility.</source>
        <translation>ファイルが最も小さく、対応端末が最も広い設定です。</translation>
    </message>
    <message>
        <source>Safer default for most devices and front cameras.</source>
        <translation>ほとんどの端末とフロントカメラで安心して使える既定値です。</translation>
    </message>
    <message>
        <source>Higher resolution with a more balanced stability tradeoff.</source>
        <translation>高解像度と安定性のバランスを取った設定です。</translation>
    </message>
    <message>
        <source>Up to 4K 60Hz. Falls back automatically if the device cannot keep up.</source>
        <translation>最大 4K 60Hz。端末が追いつかない場合は自動的に下げます。</translation>
    </message>
    <message>
        <source>Recommended: records at the highest quality available and falls back automatically when needed.</source>
        <translation>おすすめ: 利用できる最高の録画仕様を優先し、必要に応じて自動的に下げます。</translation>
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
        <translation>設定をリセット</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>アカウント</translation>
    </message>
    <message>
        <source>Recent Recordings</source>
        <translation>最近の録画</translation>
    </message>
    <message>
        <source>View recent videos and save status</source>
        <translation>最近の動画と保存状況を表示</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>文字サイズ</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行間</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外観</translation>
    </message>
    <message>
        <source>Theme Mode</source>
        <translation>テーマモード</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>音声</translation>
    </message>
    <message>
        <source>Speech Recognition Language</source>
        <translation>音声認識言語</translation>
    </message>
    <message>
        <source>Teleprompter Playback</source>
        <translation>テレプロンプター再生</translation>
    </message>
    <message>
        <source>Keep screen on while listening</source>
        <translation>聞き取り中は画面をオンに保つ</translation>
    </message>
    <message>
        <source>Prevent the screen from sleeping during listening</source>
        <translation>聞き取り中に画面がスリープしないようにします</translation>
    </message>
    <message>
        <source>Recording Quality</source>
        <translation>録画品質</translation>
    </message>
    <message>
        <source>Advanced Audio Processing</source>
        <translation>高度な音声処理</translation>
    </message>
    <message>
        <source>Optional audio tuning for specific devices or environments.</source>
        <translation>特定の端末や環境向けのオプションの音声調整です。</translation>
    </message>
    <message>
        <source>Cloud Sync</source>
        <translation>クラウド同期</translation>
    </message>
    <message>
        <source>Sync your scripts across devices</source>
        <translation>台本を端末間で同期します</translation>
    </message>
    <message>
        <source>Delete Cloud Data</source>
        <translation>クラウドデータを削除</translation>
    </message>
    <message>
        <source>Remove all your data from our servers</source>
        <translation>サーバー上のすべてのデータを削除します</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>サポート</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>フィードバックを送信</translation>
    </message>
    <message>
        <source>Share with Friends</source>
        <translation>友達に共有</translation>
    </message>
    <message>
        <source>Recommend Oratelle to others</source>
        <translation>Oratelle を他の人にもおすすめする</translation>
    </message>
    <message>
        <source>Rate Us</source>
        <translation>評価する</translation>
    </message>
    <message>
        <source>Leave a review on the store</source>
        <translation>ストアでレビューを書く</translation>
    </message>
    <message>
        <source>About</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Voice-follow teleprompter that listens to you speak</source>
        <translation>あなたの声に合わせて進む音声追従型テレプロンプター</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>プライバシーポリシー</translation>
    </message>
    <message>
        <source>Terms of Use</source>
        <translation>利用規約</translation>
    </message>
</context>
<context>
    <name>SettingsSection</name>
    <message>
        <source>Account</source>
        <translation>アカウント</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Prompter Text</source>
        <translation>テレプロンプター表示</translation>
    </message>
    <message>
        <source>Prompter Behavior</source>
        <translation>テレプロンプター動作</translation>
    </message>
    <message>
        <source>Speech</source>
        <translation>音声</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>ショートカット</translation>
    </message>
    <message>
        <source>Cloud Sync</source>
        <translation>クラウド同期</translation>
    </message>
    <message>
        <source>About</source>
        <translation>情報</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Some settings could not be read and were reset to their defaults. What was stored is kept in %1.</source>
        <translation>一部の設定を読み込めなかったため、既定値に戻しました。保存されていた内容は %1 に残してあります。</translation>
    </message>
</context>
<context>
    <name>ShareSheetDialog</name>
    <message>
        <source>The file could not be opened: no application on this computer opens it. It is saved at %1</source>
        <translation>ファイルを開けませんでした。このコンピュータには開けるアプリケーションがありません。保存先: %1</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>名前を付けて保存…</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>“%1” exported as PDF</source>
        <translation>「%1」を PDF としてエクスポートしました</translation>
    </message>
    <message>
        <source>“%1” exported as Markdown</source>
        <translation>「%1」を Markdown としてエクスポートしました</translation>
    </message>
    <message>
        <source>“%1” exported as plain text</source>
        <translation>「%1」をテキストとしてエクスポートしました</translation>
    </message>
    <message>
        <source>%1 characters</source>
        <translation>%1 文字</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
</context>
<context>
    <name>ShortcutSettingsSection</name>
    <message>
        <source>Customize teleprompter shortcuts. Click a field, then press a key combination.</source>
        <translation>テレプロンプターのショートカットをカスタマイズします。フィールドをクリックしてキーを押してください。</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>デフォルトに戻す</translation>
    </message>
    <message>
        <source>Start / Pause</source>
        <translation>開始 / 一時停止</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>巻き戻し</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Increase font size</source>
        <translation>文字を大きく</translation>
    </message>
    <message>
        <source>Decrease font size</source>
        <translation>文字を小さく</translation>
    </message>
    <message>
        <source>Press a key…</source>
        <translation>キーを押してください…</translation>
    </message>
    <message>
        <source>Ctrl + Q/W is reserved by the system</source>
        <translation>Ctrl + Q/W はシステムの予約キーです</translation>
    </message>
    <message>
        <source>This combination can&apos;t be used</source>
        <translation>この組み合わせは使用できません</translation>
    </message>
    <message>
        <source>This shortcut is already in use</source>
        <translation>このショートカットは使用中です</translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Sign Out</source>
        <translation>サインアウト</translation>
    </message>
    <message>
        <source>Are you sure you want to sign out?</source>
        <translation>サインアウトしてもよろしいですか？</translation>
    </message>
    <message>
        <source>Recommended when switching accounts to avoid data conflicts. (Your cloud data is safe)</source>
        <translation>アカウント切り替え時のデータ競合を避けるため推奨です。（クラウドデータは安全です）</translation>
    </message>
    <message>
        <source>Also clear local scripts (Cloud data kept)</source>
        <translation>ローカルの台本も削除する（クラウドデータは保持）</translation>
    </message>
    <message>
        <source>Remove all scripts from this device. Cloud data will remain safe.</source>
        <translation>この端末からすべての台本を削除します。クラウドデータは安全に保持されます。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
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
        <translation>音声認識を開始できませんでした。「再試行」を押してもう一度お試しください。</translation>
    </message>
    <message>
        <source>Speech recognition stopped unexpectedly. Press Retry to start it again.</source>
        <translation>音声認識が予期せず停止しました。「再試行」を押して再開してください。</translation>
    </message>
</context>
<context>
    <name>SpeechSettingsBlock</name>
    <message>
        <source>Speech Recognition Language</source>
        <translation>音声認識言語</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中国語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Advanced Audio Processing</source>
        <translation>高度な音声処理</translation>
    </message>
</context>
<context>
    <name>StartupGate</name>
    <message>
        <source>Initializing...</source>
        <translation>初期化中...</translation>
    </message>
    <message>
        <source>Initialization failed, please retry</source>
        <translation>初期化に失敗しました。再試行してください</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
</context>
<context>
    <name>StartupNotices</name>
    <message>
        <source>Your preferences could not be read; Oratelle started with its defaults. The damaged file was kept as %1.</source>
        <translation>環境設定を読み込めなかったため、Oratelle は既定の設定で起動しました。破損したファイルは %1 として残してあります。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SupportActions</name>
    <message>
        <source>Unable to open the link.</source>
        <translation>リンクを開けませんでした。</translation>
    </message>
    <message>
        <source>] Feedback</source>
        <translation>] フィードバック</translation>
    </message>
    <message>
        <source>App Version</source>
        <translation>アプリバージョン</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>プラットフォーム</translation>
    </message>
    <message>
        <source>Check out Oratelle - an amazing teleprompter app for content creators!</source>
        <translation>Oratelle をチェックしてください - クリエイター向けのすばらしいテレプロンプターアプリです!</translation>
    </message>
    <message>
        <source>Email us: </source>
        <translation>メール: </translation>
    </message>
</context>
<context>
    <name>TeleprompterScreen</name>
    <message>
        <source>Auto Detection: </source>
        <translation>自動検出: </translation>
    </message>
    <message>
        <source>Manual Setting: </source>
        <translation>手動設定: </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source> w/s</source>
        <translation> 字/秒</translation>
    </message>
    <message>
        <source>Listening</source>
        <translation>待機中</translation>
    </message>
    <message>
        <source>Recognized Text</source>
        <translation>認識テキスト</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>固定</translation>
    </message>
    <message>
        <source>Partial End</source>
        <translation>Partial 終了</translation>
    </message>
    <message>
        <source>Predicted</source>
        <translation>予測</translation>
    </message>
    <message>
        <source>Current Speed</source>
        <translation>現在速度</translation>
    </message>
    <message>
        <source>Average Speed</source>
        <translation>平均速度</translation>
    </message>
    <message>
        <source>Debug Mode</source>
        <translation>デバッグモード</translation>
    </message>
    <message>
        <source>Stop recording?</source>
        <translation>録画を停止しますか？</translation>
    </message>
    <message>
        <source>The current video will be saved. Stop recording now?</source>
        <translation>現在の動画は保存されます。録画を停止しますか？</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Speech model missing</source>
        <translation>音声モデルがありません</translation>
    </message>
    <message>
        <source>No microphone</source>
        <translation>マイクがありません</translation>
    </message>
</context>
<context>
    <name>TeleprompterSession</name>
    <message>
        <source>Voice following stopped. Reopen the prompter to try again.</source>
        <translation>音声追従が停止しました。プロンプターを開き直して再試行してください。</translation>
    </message>
    <message>
        <source>No script selected</source>
        <translation>台本が選択されていません</translation>
    </message>
    <message>
        <source>Microphone access is restricted by the system (for example, parental controls), so it can&apos;t be used.</source>
        <translation>マイク権限がシステムによって制限されています（例: ペアレンタルコントロール）。利用できません。</translation>
    </message>
    <message>
        <source>voice-follow prompting</source>
        <translation>音声追従プロンプト</translation>
    </message>
    <message>
        <source>Recording ended</source>
        <translation>録画は終了しました</translation>
    </message>
    <message>
        <source>Microphone access was denied. Allow Oratelle to use the microphone in the sound settings, then try again.</source>
        <translation>マイク権限が拒否されました。サウンド設定で Oratelle のマイク使用を許可してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Open Sound Settings</source>
        <translation>サウンド設定を開く</translation>
    </message>
    <message>
        <source>The folder could not be opened.</source>
        <translation>フォルダーを開けませんでした。</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>Unable to open the download link.</source>
        <translation>ダウンロードリンクを開けませんでした。</translation>
    </message>
    <message>
        <source>A newer build is available: </source>
        <translation>新しいビルドがあります: </translation>
    </message>
    <message>
        <source> (build </source>
        <translation> (build </translation>
    </message>
    <message>
        <source>). You can download it now or dismiss this prompt.</source>
        <translation>)。今すぐダウンロードするか、この通知を閉じてください。</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>更新があります</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>後で</translation>
    </message>
    <message>
        <source>Direct Download</source>
        <translation>直接ダウンロード</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>ダウンロードページを開く</translation>
    </message>
    <message>
        <source>Network unavailable. Please check your connection and try again.</source>
        <translation>ネットワークが利用できません。接続を確認して再試行してください。</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>エラー: </translation>
    </message>
    <message>
        <source>You&apos;re already on the latest version.</source>
        <translation>すでに最新バージョンです。</translation>
    </message>
</context>
</TS>
